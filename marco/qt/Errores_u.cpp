/*
 * Failures caught around a step reach one process-wide handler that can be replaced, with a modal
 * message box standing in while it is empty.
 */
#include "marco/qt/Errores_u.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <exception>
#include <utility>

#include "plataforma/cadenas.h"

namespace {

ReportadorErrores& Reportador() {
  // Made on first use and empty at first, so a report needs no prior set-up.
  static ReportadorErrores reportador;
  return reportador;
}

}  // namespace

void ReportarErrorNoManejado(const QString& mensaje) {
  if (Reportador()) {
    Reportador()(mensaje);
    return;
  }
  // Plain text: a failure may quote a page or a user's file, which is not markup.
  QMessageBox caja(QMessageBox::Critical, QCoreApplication::applicationName(), mensaje);
  caja.setTextFormat(Qt::PlainText);
  caja.setTextInteractionFlags(Qt::TextSelectableByMouse);
  caja.exec();
}

ReportadorErrores FijarReportadorErrores(ReportadorErrores reportador) {
  // After the swap the parameter holds the previous handler, which the caller can pass back here
  // to restore it.
  std::swap(Reportador(), reportador);
  return reportador;
}

void EjecutarReportando(const std::function<void()>& paso) {
  try {
    paso();
  } catch (const std::exception& e) {
    ReportarErrorNoManejado(QString::fromStdU16String(plataforma::TextoDeFallo(e)));
  } catch (...) {
    ReportarErrorNoManejado(QStringLiteral("Unknown exception"));
  }
}
