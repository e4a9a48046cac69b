// The journal box over journals of every size: the whole journal can be scrolled
// through, the newest line is in view after each addition, and a journal of hundreds
// of thousands of lines, or one line of a million characters, shows and records.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "cotizador/qt/VistaDiario.h"
#include "proceso.h"
#include "ventana_prueba.h"

using cotizador::nucleo::Diario;
using cotizador::nucleo::Precio;

namespace fs = std::filesystem;

namespace {

class VistaDelDiario : public VentanaPrueba {
 protected:
  std::unique_ptr<TMain> Mostrar() {
    auto w = Crear();
    w->show();
    QApplication::processEvents();
    return w;
  }
  static bool AlFinal(TMain& w) {
    QScrollBar* barra = w.Memo1->verticalScrollBar();
    return barra->value() == barra->maximum();
  }
  // Dark pixels where the journal box shows its text.
  static int Tinta(TMain& w) {
    const QImage img = w.Memo1->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y).lightness() < 100;
    return n;
  }
  static void Tecla(TMain& w, int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, tecla, mod);
    QApplication::sendEvent(w.Memo1, &e);
  }
};

std::string Lineas(int n) {
  std::string r;
  for (int i = 0; i < n; ++i)
    r += "13/03 09:00 COMPRA " + std::to_string(i) + " -> " + std::to_string(i + 1) + "\r\n";
  return r;
}

std::string SinCr(std::string t) {
  std::erase(t, '\r');
  return t;
}

TEST_F(VistaDelDiario, LaLineaMasNuevaQuedaALaVistaYTodoSePuedeRecorrer) {
  const std::string diario = Lineas(200);
  EscribirTodo(datos / "memo.txt", diario);
  auto w = Mostrar();
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(), SinCr(diario));
  // Every line and the empty one after the last break: more rows than fit.
  EXPECT_EQ(w->Memo1->FilasTotales(), 201);
  EXPECT_GT(w->Memo1->verticalScrollBar()->maximum(), 150);
  EXPECT_TRUE(AlFinal(*w)) << "the newest line is in view after loading";

  // Scrolled to the top and back by keys; each new line brings the end into view.
  Tecla(*w, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->PrimeraFilaVisible(), 0);
  EXPECT_GT(Tinta(*w), 100) << "the first lines are drawn";
  for (int v = 1061; v <= 1063; ++v) {
    w->Ciclo().Registro().Fijar(Precio::Venta, v);
    EXPECT_TRUE(AlFinal(*w)) << v;
  }
  EXPECT_EQ(w->Memo1->FilasTotales(), 204);
  EXPECT_NE(w->Memo1->toPlainText().toStdString().find("VENTA 1062 -> 1063\n"), std::string::npos);
  Tecla(*w, Qt::Key_PageUp);
  EXPECT_FALSE(AlFinal(*w));
  Tecla(*w, Qt::Key_End, Qt::ControlModifier);
  EXPECT_TRUE(AlFinal(*w));
}

// Lines wider than the box wrap as in a plain text box, and the rows they take count
// for the scroll bar, so that the newest line is still wholly in view.
TEST_F(VistaDelDiario, LasLineasLargasSeParten) {
  std::string diario = Lineas(3);
  for (int i = 0; i < 5; ++i) diario += std::string(40, 'a') + " " + std::string(40, 'b') + "\r\n";
  EscribirTodo(datos / "memo.txt", diario);
  auto w = Mostrar();
  // Three short lines, five that take at least two rows each, the empty last one.
  EXPECT_GE(w->Memo1->FilasTotales(), 3 + 2 * 5 + 1);
  EXPECT_TRUE(AlFinal(*w));
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(), SinCr(diario));
}

// One line of a million characters, with no break and not even a blank to wrap at:
// shown and recorded after without laying out the whole line.
TEST_F(VistaDelDiario, UnaLineaDeUnMillonDeCaracteres) {
  std::string linea;
  while (linea.size() < 1'000'000) linea += "0123456789";
  EscribirTodo(datos / "memo.txt", linea);
  auto w = Mostrar();
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(), linea);
  EXPECT_GT(w->Memo1->FilasTotales(), 100) << "the line is shown in many rows, wrapped";
  EXPECT_TRUE(AlFinal(*w));
  EXPECT_GT(Tinta(*w), 100);

  w->Ciclo().Registro().Fijar(Precio::Compra, 5);
  EXPECT_EQ(Diario(), linea + "\r\n14/03 10:25 COMPRA 0 -> 5");
  EXPECT_TRUE(AlFinal(*w));
  // Its start can be reached and drawn as well.
  Tecla(*w, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(w->Memo1->PrimeraFilaVisible(), 0);
  EXPECT_GT(Tinta(*w), 100);
}

// A journal of a few hundred thousand lines: the box shows its end without reading
// the rest, all of it is there when scrolled to the top, the first line included, and
// a line recorded lands at its end in the box and in the file.
TEST_F(VistaDelDiario, DiarioDeCientosDeMilesDeLineas) {
  // Both prices named near the end, as in a journal where both move: what the start
  // looks for is there.
  const std::string diario = Lineas(300'000) + "13/03 09:00 VENTA 1050 -> 1060\r\n";
  EscribirTodo(datos / "memo.txt", diario);
  // The settings file agrees with the journal's last lines: nothing to recover.
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=300000\r\nVENTA=1060\r\n");
  auto w = Mostrar();
  ASSERT_EQ(w->Ciclo().Registro().Compra(), 300'000);
  EXPECT_TRUE(AlFinal(*w));
  const long residente = ResidenteDeLoMapeado("memo.txt");
  EXPECT_GE(residente, 0) << "the journal is mapped, not copied";
  EXPECT_LT(residente, 1024 * 1024) << "only its end is read for the box";
  w->Ciclo().LeerPrecios(Pagina(u"1020", u"1060"));
  const std::string conLinea = diario + "14/03 10:25 COMPRA 300000 -> 1020\r\n";
  EXPECT_EQ(Diario(), conLinea);
  EXPECT_TRUE(AlFinal(*w));

  // The scroll bar dragged to its top: the first line is the first row.
  w->Memo1->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  QApplication::processEvents();
  EXPECT_EQ(w->Memo1->PrimeraFilaVisible(), 0);
  EXPECT_EQ(w->Memo1->FilasTotales(), 300'003);
  const QPoint primera(10, 6);
  QMouseEvent clic(QEvent::MouseButtonPress, primera, w->Memo1->viewport()->mapToGlobal(primera),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w->Memo1->viewport(), &clic);
  EXPECT_EQ(w->Memo1->TextoSeleccionado().toStdString(), "13/03 09:00 COMPRA 0 -> 1");
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(), SinCr(conLinea));
}

// Scrolled up a row at a time from the end, the box goes on past what it has read so
// far, keeping in view the rows it showed, and reaches the first line.
TEST_F(VistaDelDiario, HaciaArribaFilaAFilaHastaLaPrimera) {
  const std::string diario = Lineas(5000);
  EscribirTodo(datos / "memo.txt", diario);
  auto w = Mostrar();
  QScrollBar* barra = w->Memo1->verticalScrollBar();
  int pasos = 0;
  const auto primeraLinea = [&] {
    const QPoint arriba(10, 6);
    QMouseEvent clic(QEvent::MouseButtonPress, arriba, w->Memo1->viewport()->mapToGlobal(arriba),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->Memo1->viewport(), &clic);
    return w->Memo1->TextoSeleccionado().toStdString();
  };
  std::string antes = primeraLinea();
  while (pasos < 100'000 && !(barra->value() == 0 && w->Memo1->FilasTotales() == 5001)) {
    Tecla(*w, Qt::Key_PageUp);
    QApplication::processEvents();
    const std::string ahora = primeraLinea();
    // A page up moves the rows down by what fits: the line at the top comes earlier.
    ASSERT_NE(ahora, antes) << "step " << pasos;
    antes = ahora;
    ++pasos;
  }
  EXPECT_EQ(primeraLinea(), "13/03 09:00 COMPRA 0 -> 1");
}

// The box is read-only, but its lines can be selected and copied, as from a text box.
TEST_F(VistaDelDiario, SeleccionarYCopiar) {
  EscribirTodo(datos / "memo.txt", "uno\r\ndos\r\ntres");
  auto w = Mostrar();
  const QPoint primera(10, 6);  // in the first row, below the margin
  QMouseEvent clic(QEvent::MouseButtonPress, primera, w->Memo1->viewport()->mapToGlobal(primera),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w->Memo1->viewport(), &clic);
  EXPECT_EQ(w->Memo1->TextoSeleccionado().toStdString(), "uno");
  Tecla(*w, Qt::Key_A, Qt::ControlModifier);
  Tecla(*w, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "uno\ndos\ntres");
}

}  // namespace
