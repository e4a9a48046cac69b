// The pictures themselves are added to this library by qt_add_resources.
#include "recursos/qt/recursos.h"
