/*
 * Converts the core's dialog table to Qt types and runs the component built on it. The constructor
 * loads a style's look and buttons; callers may then replace texts and buttons. Ejecutar picks a
 * parent window, has Construir make a fresh dialog from the stored state, runs it and reads the
 * answer back before the dialog is destroyed.
 */
#include "marco/qt/KVDialogo.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "marco/qt/KVVentanaDialogo.h"
#include "recursos/qt/recursos.h"

namespace {

// Tahoma where installed; otherwise fontconfig's nearest sans face (DejaVu Sans).
QFont Fuente(marco::nucleo::FuenteDialogo fuente) {
  QFont f;
  f.setFamilies({QString::fromStdU16String(std::u16string(marco::nucleo::kFamiliaDialogos)),
                 QStringLiteral("DejaVu Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(fuente.pixeles);
  f.setBold(fuente.negrita);
  return f;
}

QString Imagen(marco::nucleo::ImagenDialogo imagen) {
  const std::u16string_view nombre = marco::nucleo::NombreImagen(imagen);
  return nombre.empty() ? QString()
                        : RutaRecurso(QString::fromStdU16String(std::u16string(nombre)));
}

// Compares the whole window type, since Qt::Dialog and Qt::Popup also contain the Qt::Window bit
// and a bit test would let them through.
bool EsVentanaPlana(const QWidget* w) {
  return w && w->isVisible() && w->windowType() == Qt::Window;
}

}  // namespace

QColor ColorQt(marco::nucleo::ColorRgb c) {
  return QColor(c.rojo, c.verde, c.azul);
}

AparienciaDialogo AparienciaQt(const marco::nucleo::AparienciaDialogo& a) {
  return AparienciaDialogo{Fuente(a.fuenteTitulo), Fuente(a.fuenteMensaje), Fuente(a.fuenteBoton),
                           ColorQt(a.colorTitulo), ColorQt(a.colorMensaje), ColorQt(a.colorBoton),
                           ColorQt(a.cuerpoDesde), ColorQt(a.cuerpoHasta),  Imagen(a.imagenTitulo)};
}

BotonDialogo BotonQt(const marco::nucleo::BotonDialogo& b) {
  const marco::nucleo::AparienciaBoton& a = b.apariencia;
  return BotonDialogo{
      QString::fromStdU16String(b.titulo), b.identificador, b.resultado,
      AparienciaBoton{ColorQt(a.color), ColorQt(a.colorEnfocado), ColorQt(a.colorSobre), a.opacidad,
                      a.espaciado, Imagen(a.imagen)}};
}

TKVDialogo::TKVDialogo(EstiloDialogo estilo, QObject* owner)
    : QObject(owner),
      estilo_(estilo),
      apariencia_(AparienciaQt(marco::nucleo::AparienciaDe(estilo))),
      predeterminado_(static_cast<int>(marco::nucleo::BotonPredeterminado(estilo))) {
  for (const marco::nucleo::BotonDialogo& b : marco::nucleo::BotonesGuardados(estilo))
    botones_.push_back(BotonQt(b));
}

TKVDialogo::~TKVDialogo() = default;

AparienciaBoton TKVDialogo::AparienciaPorDefecto() {
  return BotonQt(marco::nucleo::BotonAgregado(u"")).apariencia;
}

// The default index goes back to 0 because the old one referred to a button that is now gone.
void TKVDialogo::LimpiarBotones() {
  botones_.clear();
  predeterminado_ = 0;
}

// The reference points into botones_, so it holds only until the next AgregarBoton or
// LimpiarBotones.
BotonDialogo& TKVDialogo::AgregarBoton(const QString& titulo) {
  BotonDialogo b = BotonQt(marco::nucleo::BotonAgregado(u""));
  b.titulo = titulo;
  return botones_.emplace_back(std::move(b));
}

QWidget* TKVDialogo::VentanaPrincipal() {
  QWidget* activa = QApplication::activeWindow();
  if (EsVentanaPlana(activa)) return activa;
  const auto ventanas = QApplication::topLevelWidgets();
  for (QWidget* w : ventanas)
    if (EsVentanaPlana(w)) return w;
  // Reached when no plain window is visible: an active dialog or popup still serves as parent.
  return activa && activa->isVisible() ? activa : nullptr;
}

std::unique_ptr<TKVVentanaDialogo> TKVDialogo::Construir(QWidget* sobre) const {
  // Works on copies, so the fallback button and the corrected index never reach the stored state.
  std::vector<BotonDialogo> botones = botones_;
  int predeterminado = predeterminado_;
  if (botones.empty()) botones.push_back(BotonQt(marco::nucleo::BotonDeRespaldo()));
  if (predeterminado < 0 || predeterminado >= static_cast<int>(botones.size())) predeterminado = 0;
  return std::make_unique<TKVVentanaDialogo>(apariencia_, titulo_, mensaje_, botones,
                                             predeterminado, sobre);
}

int TKVDialogo::Ejecutar() {
  identificadorPulsado_ = 0;
  auto ventana = Construir(VentanaPrincipal());
  // The parent window may be destroyed while the dialog's loop runs, taking the dialog
  // with it.
  QPointer<TKVVentanaDialogo> vigia(ventana.get());
  const int resultado = ventana->exec();
  // The parent has already deleted the dialog, so the unique_ptr must let go of it or it would be
  // deleted twice.
  if (!vigia) {
    (void)ventana.release();
    return 0;
  }
  identificadorPulsado_ = ventana->IdentificadorPulsado();
  // Pulsado tells a button's result from a loop that ended by itself, whatever number exec gave.
  return ventana->Pulsado() ? resultado : 0;
}
