// The window's fixed size against a compositor that maximises: under Wayland the
// toolkit draws the frame itself, and a maximised state the window cannot fill is a
// protocol error that ends the program. Runs under a private weston (headless backend)
// in a child process started with QT_QPA_PLATFORM=wayland.
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>

#include "compositor_wayland.h"
#include "espacio_privado.h"
#include "omitir.h"
#include "proceso.h"
#include "ventana_prueba.h"

using namespace std::chrono_literals;

namespace {

// Lets the toolkit and the compositor talk for a while.
void Esperar(std::chrono::milliseconds tiempo) {
  const auto fin = std::chrono::steady_clock::now() + tiempo;
  while (std::chrono::steady_clock::now() < fin) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ::usleep(10'000);
  }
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

  w->windowHandle()->setWindowStates(Qt::WindowMaximized);
  Esperar(1s);
  // A change on show makes the window draw and hand the compositor a new frame, which
  // is when a size that does not match the maximised state is refused.
  w->lbStatus->setText(QStringLiteral("Error"));
  Esperar(1s);
  // Still here: a protocol error would have ended this process with exit code 1.
  EXPECT_FALSE(w->isMaximized());
  EXPECT_EQ(w->size(), QSize(352, 357));

  // The same through the widget, as a desktop's keyboard shortcut would ask for it.
  w->showMaximized();
  Esperar(1s);
  w->lbStatus->setText(QString());
  Esperar(1s);
  EXPECT_FALSE(w->isMaximized());
  EXPECT_EQ(w->size(), QSize(352, 357));
  w->close();
}

}  // namespace
