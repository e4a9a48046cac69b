// The labels show what a page gave, up to where its reading failed. Which texts read as
// prices, and where a reading stops, is tested in the core, on every system.
#include <QLabel>

#include "cotizador/qt/VistaDiario.h"
#include "plataforma/errores.h"
#include "ventana_prueba.h"

namespace {

TEST_F(VentanaPrueba, LasEtiquetasMuestranLoLeidoHastaElFallo) {
  auto w = Crear();
  EXPECT_THROW(w->Ciclo().LeerPrecios(Pagina(u"1020", u"1 060")), plataforma::Error);
  EXPECT_EQ(w->lbCompra->text(), "$1020");
  EXPECT_TRUE(w->lbVenta->text().isEmpty()) << "the selling price is not read after a failure";
  EXPECT_EQ(w->Memo1->toPlainText().toStdString(), "14/03 10:25 COMPRA 0 -> 1020\n");
}

}  // namespace
