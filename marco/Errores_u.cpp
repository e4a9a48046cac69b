/*
 * Routes failure messages to one process-wide reporter, or to a critical message box while that is
 * empty. EjecutarReportando turns exceptions into such messages.
 */
#include "marco/Errores_u.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <exception>
#include <utility>

namespace {

// Built on first use, so a caller running during static initialization still finds it constructed.
ReportadorErrores& Reportador() {
  static ReportadorErrores reportador;
  return reportador;
}

}  // namespace

void ReportarErrorNoManejado(const QString& mensaje) {
  if (Reportador()) {
    Reportador()(mensaje);
    return;
  }
  QMessageBox::critical(nullptr, QCoreApplication::applicationName(), mensaje);
}

ReportadorErrores FijarReportadorErrores(ReportadorErrores reportador) {
  // After the swap the parameter holds the former reporter, ready to be returned.
  std::swap(Reportador(), reportador);
  return reportador;
}

void EjecutarReportando(const std::function<void()>& paso) {
  try {
    paso();
  } catch (const std::exception& e) {
    // The program's own failures carry their message as UTF-8.
    ReportarErrorNoManejado(QString::fromUtf8(e.what()));
  } catch (...) {
    ReportarErrorNoManejado(QStringLiteral("Unknown exception"));
  }
}
