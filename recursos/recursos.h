// The program's embedded pictures.
#pragma once

#include <QString>

// Resource path of an embedded picture by its name, e.g. RutaRecurso("logo").
inline QString RutaRecurso(const QString& nombre) {
  return QStringLiteral(":/recursos/") + nombre;
}
