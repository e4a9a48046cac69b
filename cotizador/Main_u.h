// The main window: the two prices, the change journal and the refresh cycle that
// fetches the quote page once a minute.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RegistroPrecios.h"
#include "reloj.h"
#include "sonido.h"

namespace plataforma {
class AlmacenRegistro;
}
namespace Ui {
class TMain;
}
class QLabel;
class QStatusBar;
class QTimer;
class TPanelProgreso;
class TVistaDiario;

// The quote page address: $CAMBIOLO_URL when set, else the build setting.
std::u16string DireccionCotizacion();

// What the window needs from outside; the entry fills it from the load-time
// set-up, tests from their fixtures.
struct DependenciasMain {
  std::u16string carpetaDatos;       // holds Cambiolo.ini, memo.txt, Cambiolo.wav
  std::u16string carpetaAplicacion;  // receives the raw page copy
  std::u16string direccion = DireccionCotizacion();
  std::shared_ptr<plataforma::Reloj> reloj = plataforma::RelojSistema();
  std::shared_ptr<plataforma::ReproductorSonido> sonido;  // none: silent
  // The application module's registry store; the window keeps its place under "Main".
  plataforma::AlmacenRegistro* registro = nullptr;
  // The toolkit's standard error box; tests record instead.
  std::function<void(const QString&)> mostrarError;
};

class TMain : public QWidget, private VistaPrecios {
  Q_OBJECT
  Q_PROPERTY(int compra READ compra WRITE setCompra)
  Q_PROPERTY(int venta READ venta WRITE setVenta)

 public:
  explicit TMain(DependenciasMain dependencias, QWidget* parent = nullptr);
  ~TMain() override;

  // The prices and their recording live in RegistroPrecios; these are its window names.
  int32_t compra() const { return registro_.Compra(); }
  void setCompra(int32_t v) { registro_.Fijar(Precio::Compra, v); }
  int32_t venta() const { return registro_.Venta(); }
  void setVenta(int32_t v) { registro_.Fijar(Precio::Venta, v); }

  // Reads the buying and then the selling price out of the page and records each.
  // A price that fails the conversion, or a failed recording, ends it at once.
  void LeerPrecios(std::u16string_view pagina) { registro_.LeerPrecios(pagina); }

  // The journal as it is kept in memo.txt (CR LF line breaks).
  std::u16string TextoDiario() const { return registro_.TextoDiario(); }

  // Controls, by their designer names.
  QLabel* Image1 = nullptr;
  QLabel* lbCompra = nullptr;
  QLabel* lbVenta = nullptr;
  TVistaDiario* Memo1 = nullptr;
  QStatusBar* BarraEstado = nullptr;
  QLabel* lbCredito = nullptr;
  TPanelProgreso* pb = nullptr;
  QLabel* lbStatus = nullptr;
  QTimer* Timer1 = nullptr;

 public slots:
  void Timer1Timer();

 public:
  // The first show puts the window back where it was last closed.
  void setVisible(bool visible) override;

 protected:
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormCreate();
  void Actualizar();
  void AgregarMemo(const std::u16string& linea) { registro_.AgregarMemo(linea); }
  // What the recording shows.
  void MostrarPrecio(Precio precio, int32_t valor) override;
  void MostrarDiario(const Diario& diario) override;
  void AgregarAlDiario(const Diario& diario, std::u16string_view agregado) override;
  // Journal lines that could not be written get a last try; those left are named to
  // the user and written to standard error, so that closing never loses them unsaid.
  void CerrarDiario();
  void RestaurarPosicion();
  void GuardarPosicion();
  void Reportar(const QString& mensaje);
  void FijarColores();

  std::unique_ptr<Ui::TMain> ui_;
  DependenciasMain dep_;
  RegistroPrecios registro_;

  bool actualizando_ = false;
  bool posicionRestaurada_ = false;
  bool posicionGuardada_ = false;
  bool diarioCerrado_ = false;
};
