/*
 * Holds the module's global pointer, null until start-up assigns it and after tear-down.
 */
#include "programa/qt/Aplicacion_u.h"

TAplicacion* Aplicacion = nullptr;

TAplicacion::TAplicacion(QObject* owner)
    : TKVAplicacion(QStringLiteral("Aplicacion"), QStringLiteral("Cambiolo"), owner) {}
