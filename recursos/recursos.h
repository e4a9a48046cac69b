// The program's embedded pictures.
#pragma once

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

// Resource path of an embedded picture by its name, e.g. RutaRecurso("logo").
inline QString RutaRecurso(const QString& nombre) {
  return QStringLiteral(":/recursos/") + nombre;
}

// An embedded PNG picture, read as one. Left to guess, the toolkit loads the MIME database
// and every image format plugin it has, and asks each whether it reads the file, even
// when it is told the format; memory the program would carry for its whole run.
inline QImage ImagenRecurso(const QString& nombre) {
  QImageReader lector(RutaRecurso(nombre), "png");
  lector.setAutoDetectImageFormat(false);
  return lector.read();
}

// The program's icon at the sizes it is drawn at.
inline QIcon IconoPrograma() {
  QIcon icono;
  for (int lado : {16, 24, 32, 48, 64})
    icono.addPixmap(QPixmap::fromImage(ImagenRecurso(QStringLiteral("cambiolo-%1").arg(lado))));
  return icono;
}
