// The CPU time this process has used so far, all its threads together, in milliseconds.
#pragma once

double CpuProcesoMs();
