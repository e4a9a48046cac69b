// The window's fixed size against a compositor that maximises: under Wayland the
// toolkit draws the frame itself, and a maximised state the window cannot fill is a
// protocol error that ends the program. Runs under a private weston (headless backend)
// in a child process started with QT_QPA_PLATFORM=wayland.
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <functional>

#include "compositor_wayland.h"
#include "espacio_privado.h"
#include "omitir.h"
#include "proceso.h"
#include "ventana_prueba.h"

using namespace std::chrono_literals;

namespace {

// Lets the toolkit and the compositor talk until `hecho` holds; false after 20 s.
template <typename F>
bool Esperar(F&& hecho) {
  return EsperarQue(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return hecho();
      },
      20s);
}

// Counts the events of one type that an object receives while it lives.
class ContadorEventos : public QObject {
 public:
  ContadorEventos(QObject* objeto, QEvent::Type tipo) : objeto_(objeto), tipo_(tipo) {
    objeto_->installEventFilter(this);
  }
  ~ContadorEventos() override { objeto_->removeEventFilter(this); }
  int Cantidad() const { return cantidad_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == objeto_ && e->type() == tipo_) ++cantidad_;
    return false;
  }

 private:
  QObject* objeto_;
  QEvent::Type tipo_;
  int cantidad_ = 0;
};

// The window has drawn `cambio` and the compositor has taken that frame. A Wayland
// window gets an update request only once the frame callback of its last frame has
// come, and a frame the compositor refuses ends the connection, and this process with
// it, before any such callback.
bool DibujadoYAceptado(QWidget& ventana, QWidget& cambiado, const std::function<void()>& cambio) {
  ContadorEventos pintadas(&cambiado, QEvent::Paint);
  cambio();
  if (!Esperar([&] { return pintadas.Cantidad() > 0; })) return false;
  ContadorEventos solicitudes(ventana.windowHandle(), QEvent::UpdateRequest);
  ventana.windowHandle()->requestUpdate();
  return Esperar([&] { return solicitudes.Cantidad() > 0; });
}

// The frame's maximise button asks the window's platform window for the maximised state,
// as this test does. The compositor answers with the size of its screen; the window stays
// alive and comes back to its fixed size.
TEST_F(VentanaPrueba, BajoWaylandMaximizarNoTerminaElProgramaYVuelveASuTamano) {
  if (!espacio::Dentro()) {
    CompositorWayland compositor;
    if (!compositor.PorQueNo().empty())
      OMITIR_SI_FALTA("no Wayland compositor can be started here: " + compositor.PorQueNo());
    EXPECT_EQ(espacio::RepetirEnHijo(
                  {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", compositor.Socket()}}, 60s),
              0)
        << "the window under Wayland failed or ended the program; the compositor said:\n"
        << compositor.Registro();
    return;
  }
  ASSERT_EQ(QGuiApplication::platformName(), "wayland");
  auto w = Crear();
  w->show();
  ASSERT_TRUE(EsperarQue(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return w->windowHandle() && w->windowHandle()->isExposed();
      },
      20s))
      << "the compositor never showed the window";
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);

  // Whether the compositor put the window in the maximised state it was asked for.
  bool maximizada = false;
  QObject::connect(w->windowHandle(), &QWindow::windowStateChanged, w.get(),
                   [&](Qt::WindowState estado) { maximizada |= estado == Qt::WindowMaximized; });
  const auto enSuTamano = [&] {
    return !w->isMaximized() && w->size() == QSize(352, 357) && w->maximumSize() == QSize(352, 357);
  };

  w->windowHandle()->setWindowStates(Qt::WindowMaximized);
  EXPECT_TRUE(Esperar([&] { return maximizada; })) << "the compositor never maximised it";
  EXPECT_TRUE(Esperar(enSuTamano))
      << "not back to its fixed size: " << w->width() << "x" << w->height();
  // A change on show makes the window draw and hand the compositor a new frame, which
  // is when a size that does not match the maximised state is refused.
  EXPECT_TRUE(DibujadoYAceptado(*w, *w->lbStatus, [&] { w->lbStatus->setText("Error"); }))
      << "the compositor took no frame after the change";
  // Still here: a protocol error would have ended this process with exit code 1.
  EXPECT_TRUE(enSuTamano());

  // The same through the widget, as a desktop's keyboard shortcut would ask for it.
  maximizada = false;
  w->showMaximized();
  EXPECT_TRUE(Esperar([&] { return maximizada; })) << "the compositor never maximised it";
  EXPECT_TRUE(Esperar(enSuTamano))
      << "not back to its fixed size: " << w->width() << "x" << w->height();
  EXPECT_TRUE(DibujadoYAceptado(*w, *w->lbStatus, [&] { w->lbStatus->setText(QString()); }))
      << "the compositor took no frame after the change";
  EXPECT_TRUE(enSuTamano());
  w->close();
}

}  // namespace
