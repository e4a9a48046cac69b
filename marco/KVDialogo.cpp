/*
 * Keeps the look, texts and buttons of a styled message dialog and turns them into a modal window
 * on demand. The constructor takes look and buttons from the style; callers then set caption and
 * message, and may clear and refill the buttons, before calling Ejecutar. That call has Construir
 * build a fresh window from the stored state, runs it, and copies the pressed identifier back
 * before the window is destroyed.
 */
#include "marco/KVDialogo.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "marco/KVVentanaDialogo.h"
#include "recursos/recursos.h"

namespace {

// The looks were designed with colour numbers whose bytes read, from the lowest, red,
// green and blue.
QColor ColorGuardado(unsigned n) {
  // For example 52377 is 0xCC99: the low byte gives red 153, the next green 204 and the third blue
  // 0.
  return QColor(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                static_cast<int>((n >> 16) & 0xFF));
}

constexpr unsigned kVerdeDesde = 38770, kVerdeHasta = 52377;
constexpr unsigned kRojoDesde = 114, kRojoHasta = 153;
constexpr unsigned kGrisBoton = 14211288, kAmarilloSobre = 8454143;

// Tahoma where installed; otherwise fontconfig's nearest sans face (DejaVu Sans).
QFont Fuente(int pixeles, bool negrita) {
  QFont f;
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(pixeles);
  f.setBold(negrita);
  return f;
}

AspectoDialogo AspectoDe(EstiloDialogo estilo) {
  const bool textoBlanco = estilo != EstiloDialogo::Dlg && estilo != EstiloDialogo::DlgOk &&
                           estilo != EstiloDialogo::DlgSiNo;
  const bool cuerpoRojo =
      estilo == EstiloDialogo::DlgErrorOk || estilo == EstiloDialogo::DlgErrorSiNo;
  AspectoDialogo a;
  a.fuenteTitulo = Fuente(estilo == EstiloDialogo::Dlg ? 15 : 27, true);
  a.fuenteMensaje = Fuente(13, true);
  a.fuenteBoton = textoBlanco ? Fuente(19, true) : Fuente(13, false);
  a.colorTitulo = a.colorMensaje = textoBlanco ? QColor(Qt::white) : QColor(Qt::black);
  a.colorBoton = QColor(Qt::black);
  a.cuerpoDesde = ColorGuardado(cuerpoRojo ? kRojoDesde : kVerdeDesde);
  a.cuerpoHasta = ColorGuardado(cuerpoRojo ? kRojoHasta : kVerdeHasta);
  a.imagenTitulo = RutaRecurso(estilo == EstiloDialogo::DlgErrorOk ? QStringLiteral("error")
                                                                   : QStringLiteral("advertencia"));
  return a;
}

BotonDialogo BotonOk() {
  BotonDialogo b{QStringLiteral("Ok"), 0, kResultadoOk, TKVDialogo::AspectoPorDefecto()};
  b.aspecto.color = QColor(Qt::white);
  b.aspecto.imagen = RutaRecurso(QStringLiteral("si"));
  return b;
}

BotonDialogo BotonSiNo(bool si) {
  AspectoBoton a{ColorGuardado(kGrisBoton),
                 QColor(Qt::white),
                 ColorGuardado(kAmarilloSobre),
                 120,
                 5,
                 RutaRecurso(si ? QStringLiteral("si") : QStringLiteral("no"))};
  // Both buttons carry identifier 0, so callers must tell the answers apart by the result Ejecutar
  // returns.
  return BotonDialogo{si ? QStringLiteral("Si") : QStringLiteral("No"), 0,
                      si ? kResultadoSi : kResultadoNo, a};
}

bool EsVentanaPlana(const QWidget* w) {
  return w && w->isVisible() && w->windowType() == Qt::Window;
}

}  // namespace

TKVDialogo::TKVDialogo(EstiloDialogo estilo, QObject* owner)
    : QObject(owner), estilo_(estilo), aspecto_(AspectoDe(estilo)) {
  if (estilo == EstiloDialogo::DlgSiNo || estilo == EstiloDialogo::DlgErrorSiNo) {
    botones_ = {BotonSiNo(true), BotonSiNo(false)};
    // Index 1 is "No", so the focus opens there and Enter declines.
    predeterminado_ = 1;
  } else {
    botones_ = {BotonOk()};
  }
}

TKVDialogo::~TKVDialogo() = default;

AspectoBoton TKVDialogo::AspectoPorDefecto() {
  return AspectoBoton{QColor(192, 192, 192),
                      QColor(255, 236, 160),
                      ColorGuardado(kAmarilloSobre),
                      120,
                      5,
                      QString()};
}

void TKVDialogo::LimpiarBotones() {
  botones_.clear();
  // An index chosen for the old buttons must not carry over to the new set.
  predeterminado_ = 0;
}

BotonDialogo& TKVDialogo::AgregarBoton(const QString& titulo) {
  // The reference points into the vector: the next AgregarBoton or LimpiarBotones may invalidate
  // it, so fill in the button at once.
  return botones_.emplace_back(BotonDialogo{titulo, 0, kResultadoOk, AspectoPorDefecto()});
}

QWidget* TKVDialogo::VentanaPrincipal() {
  QWidget* activa = QApplication::activeWindow();
  // An active dialog fails this test, so a message raised from it still prefers a visible plain
  // window as its parent.
  if (EsVentanaPlana(activa)) return activa;
  const auto ventanas = QApplication::topLevelWidgets();
  for (QWidget* w : ventanas)
    if (EsVentanaPlana(w)) return w;
  return activa && activa->isVisible() ? activa : nullptr;
}

std::unique_ptr<TKVVentanaDialogo> TKVDialogo::Construir(QWidget* sobre) const {
  std::vector<BotonDialogo> botones = botones_;
  int predeterminado = predeterminado_;
  if (botones.empty()) {
    BotonDialogo ok{QStringLiteral("Ok"), 1, kResultadoOk, AspectoPorDefecto()};
    botones.push_back(ok);
  }
  // Checked after the fallback button is added, so index 0 exists; the window would otherwise find
  // no button to focus.
  if (predeterminado < 0 || predeterminado >= static_cast<int>(botones.size())) predeterminado = 0;
  return std::make_unique<TKVVentanaDialogo>(aspecto_, titulo_, mensaje_, botones, predeterminado,
                                             sobre);
}

int TKVDialogo::Ejecutar() {
  identificadorPulsado_ = 0;
  auto ventana = Construir(VentanaPrincipal());
  // The parent window may be destroyed while the dialog's loop runs, taking the dialog
  // with it.
  QPointer<TKVVentanaDialogo> vigia(ventana.get());
  const int resultado = ventana->exec();
  // The parent has already deleted the window, so the unique_ptr must give up its pointer or it
  // would delete it again.
  if (!vigia) {
    (void)ventana.release();
    return 0;
  }
  identificadorPulsado_ = ventana->IdentificadorPulsado();
  // Pulsado is set only by a button, so a loop that ended otherwise gives 0 whatever exec
  // returned.
  return ventana->Pulsado() ? resultado : 0;
}
