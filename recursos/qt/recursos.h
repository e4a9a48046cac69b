// The program's embedded pictures.
#pragma once

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>
#include <array>

#include "recursos/pixeles.h"

// Resource path of an embedded picture by its name, e.g. RutaRecurso("logo").
inline QString RutaRecurso(const QString& nombre) {
  return QStringLiteral(":/recursos/") + nombre;
}

// An embedded picture. Those a start shows are in the program as the screen's own
// pixels, and come as an image over them: nothing decoded, converted or copied. The
// others are read as the PNG they are: left to guess, the toolkit loads the MIME
// database and every image format plugin it has, and asks each whether it reads the
// file, even when it is told the format; memory the program would carry for its run.
inline QImage ImagenRecurso(const QString& nombre) {
  if (const PixelesRecurso* p = BuscarPixeles(nombre.toStdString())) {
    // Read-only: an image that is painted on detaches from the program's copy first.
    return QImage(reinterpret_cast<const uchar*>(p->datos), p->ancho, p->alto, p->ancho * 4,
                  p->alfa ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  }
  QImageReader lector(RutaRecurso(nombre), "png");
  lector.setAutoDetectImageFormat(false);
  return lector.read();
}

// The program's icon at the sizes it is drawn at. Its pictures are decoded once: the
// tray draws its icon from them again at every change of price. (Kept as images, which
// unlike pixmaps may outlive the toolkit at the process's end.)
inline QIcon IconoPrograma() {
  static const std::array<QImage, 5> imagenes = [] {
    std::array<QImage, 5> r;
    for (size_t i = 0; i < r.size(); ++i)
      r[i] = ImagenRecurso(QStringLiteral("cambiolo-%1").arg(std::array{16, 24, 32, 48, 64}[i]));
    return r;
  }();
  QIcon icono;
  for (const QImage& imagen : imagenes) icono.addPixmap(QPixmap::fromImage(imagen));
  return icono;
}
