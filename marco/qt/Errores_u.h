// The report of a failure that escaped an event handler or a module's creation or
// destruction: by default a critical message box captioned with the application title.
#pragma once

#include <QString>
#include <functional>

using ReportadorErrores = std::function<void(const QString& mensaje)>;

void ReportarErrorNoManejado(const QString& mensaje);

// Sends the reports to `reportador` instead (tests record them); an empty function
// restores the message box. Gives the reporter that was in force.
ReportadorErrores FijarReportadorErrores(ReportadorErrores reportador);

// Runs `paso`; a failure that escapes it is reported and goes no further.
void EjecutarReportando(const std::function<void()>& paso);
