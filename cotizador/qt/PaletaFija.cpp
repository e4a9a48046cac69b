/*
 * Builds the windows' light palette, applies it to whole widget trees, and supplies the style
 * sheet and font helpers that go with it. The functions keep no state between calls, so a palette
 * or fitted font lasts only until something changes it, and callers must apply it again.
 */
#include "cotizador/qt/PaletaFija.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

QPalette PaletaFija() {
  QPalette p(/*windowText*/ Qt::black, /*button*/ QColor(239, 239, 239), /*light*/ Qt::white,
             /*dark*/ QColor(159, 159, 159), /*mid*/ QColor(184, 184, 184), /*text*/ Qt::black,
             /*brightText*/ Qt::white, /*base*/ Qt::white, /*window*/ Qt::white);
  p.setColor(QPalette::Midlight, QColor(202, 202, 202));
  p.setColor(QPalette::Shadow, QColor(118, 118, 118));
  p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
  p.setColor(QPalette::Highlight, QColor(48, 140, 198));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0, 0, 255));
  p.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
  p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
  p.setColor(QPalette::ToolTipText, Qt::black);
  p.setColor(QPalette::PlaceholderText, QColor(120, 120, 120));
  // The calls above name no colour group and so set every group; this greys text in the Disabled
  // group alone.
  for (auto rol : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, rol, QColor(120, 120, 120));
  return p;
}

void FijarPaletaFija(QWidget* ventana) {
  const QPalette fija = PaletaFija();
  ventana->setPalette(fija);
  // The search is recursive, but a control created afterwards is missed until the next call.
  for (QWidget* hijo : ventana->findChildren<QWidget*>()) hijo->setPalette(fija);
}

QString EstiloPropio(const QWidget* control, const QString& reglas) {
  // A QLabel named lbVenta gives "QLabel#lbVenta { … }", so the object name must be set first.
  return QStringLiteral("%1#%2 { %3 }")
      .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName(), reglas);
}

void AjustarAlAncho(QLabel* etiqueta, int alto, int margen) {
  QFont fuente = etiqueta->font();
  const int libre = etiqueta->width() - 2 * margen;
  fuente.setPixelSize(alto);
  // Starts again from `alto`, so shorter text grows back; at 6 pixels it stops, even if the text
  // is still too wide.
  while (fuente.pixelSize() > 6 && QFontMetrics(fuente).horizontalAdvance(etiqueta->text()) > libre)
    fuente.setPixelSize(fuente.pixelSize() - 1);
  if (fuente != etiqueta->font()) etiqueta->setFont(fuente);
}

FamiliasVentana FamiliasVentanaPrincipal(int alto) {
  // The installed families as the toolkit listed them; QFontDatabase::hasFamily would
  // first run the name through fontconfig's substitution rules.
  const QStringList instaladas = QFontDatabase::families();
  const auto instalada = [&](const QString& f) {
    return instaladas.contains(f, Qt::CaseInsensitive);
  };
  FamiliasVentana r;
  r.texto = QStringLiteral("Tahoma");
  if (!instalada(r.texto)) {
    QFont pedida(r.texto);
    pedida.setPixelSize(alto);
    // QFontInfo reports the family actually matched, not the one requested.
    r.texto = QFontInfo(pedida).family();
  }
  // Needs r.texto already resolved, since it is the fallback.
  r.precios = instalada(QStringLiteral("Verdana")) ? QStringLiteral("Verdana") : r.texto;
  return r;
}
