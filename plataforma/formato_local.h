// The formatting values of the system's own locale: what the program's formatting
// falls back on for a value that the user's regional settings do not hold.
#pragma once

#include "regional.h"

namespace plataforma {

// Each value as the locale gives it; nothing where it gives none.
ValoresRegionales ValoresFormatoLocale();

}  // namespace plataforma
