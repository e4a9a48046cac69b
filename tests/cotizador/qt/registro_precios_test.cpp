// The window shows what the recording tells it: the journal in its box, read line by
// line whatever its breaks, and each price in its label. The recording's own rules are
// tested in the core, on every system.
#include <QLabel>

#include "cotizador/qt/VistaDiario.h"
#include "ventana_prueba.h"

namespace {

TEST_F(VentanaPrueba, ElCuadroYLasEtiquetasMuestranLoQueDiceElRegistro) {
  EscribirTodo(datos / "Cambiolo.ini", "[CONFIG]\r\nCOMPRA=1020\r\nVENTA=1060\r\n");
  EscribirTodo(datos / "memo.txt", "uno\ndos\rtres\n");
  auto w = Crear();
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(), "uno\ndos\ntres\n");
  // Loading shows the prices an earlier run left, and records nothing.
  EXPECT_EQ(w->lbCompra->text(), "$1020");
  EXPECT_EQ(w->lbVenta->text(), "$1060");

  w->Ciclo().LeerPrecios(Pagina(u"1030", u"1060"));
  EXPECT_EQ(w->lbCompra->text(), "$1030");
  EXPECT_EQ(w->lbVenta->text(), "$1060") << "an unchanged price is labelled too";
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(),
            "uno\ndos\ntres\n14/03 10:25 COMPRA 1020 -> 1030\n");
}

}  // namespace
