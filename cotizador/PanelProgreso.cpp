/*
 * Draws a textless bar from a stored part count and total.
 */
#include "cotizador/PanelProgreso.h"

#include <algorithm>

TPanelProgreso::TPanelProgreso(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  Pintar();
}

void TPanelProgreso::setPartsComplete(int partes) {
  partes_ = partes;
  Pintar();
}

void TPanelProgreso::setTotalParts(int total) {
  // Repeating the current total keeps the progress.
  if (total == total_) return;
  total_ = total;
  partes_ = 0;
  Pintar();
}

void TPanelProgreso::Pintar() {
  // At least 1, because Qt shows a 0 to 0 range as busy.
  const int total = std::max(total_, 1);
  setRange(0, total);
  setValue(std::clamp(partes_, 0, total));
}
