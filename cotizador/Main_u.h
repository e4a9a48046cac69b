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

#include "Diario.h"
#include "reloj.h"
#include "sonido.h"

namespace plataforma {
class AlmacenRegistro;
}
namespace Ui {
class TMain;
}
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTimer;
class TPanelProgreso;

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

class TMain : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int compra READ compra WRITE setCompra)
  Q_PROPERTY(int venta READ venta WRITE setVenta)

 public:
  explicit TMain(DependenciasMain dependencias, QWidget* parent = nullptr);
  ~TMain() override;

  int32_t compra() const { return FCompra; }
  void setCompra(int32_t v);
  int32_t venta() const { return FVenta; }
  void setVenta(int32_t v);

  // Reads the buying and then the selling price out of the page and records each.
  // A price that fails the conversion, or a failed recording, ends it at once.
  void LeerPrecios(std::u16string_view pagina);

  // The journal as it is kept in memo.txt (CR LF line breaks).
  const std::u16string& TextoDiario() const { return diario_; }

  // Controls, by their designer names.
  QLabel* Image1 = nullptr;
  QLabel* lbCompra = nullptr;
  QLabel* lbVenta = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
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
  struct Precio;
  void FormCreate();
  void Actualizar();
  void AgregarMemo(const std::u16string& linea);
  void Registrar(const Precio& precio, int32_t v);
  void MostrarDiario();
  void RestaurarPosicion();
  void GuardarPosicion();
  void Reportar(const QString& mensaje);
  void FijarColores();

  std::unique_ptr<Ui::TMain> ui_;
  DependenciasMain dep_;
  std::u16string sIniFileName;
  int32_t FCompra = 0;
  int32_t FVenta = 0;

  // The journal text. When memo.txt existed but could not be read at creation,
  // lineasSinArchivo_ keeps the lines added since, so that they can be joined to the
  // file's own lines once it reads again, rather than replace them.
  std::u16string diario_;
  bool diarioIlegible_ = false;
  std::vector<std::u16string> lineasSinArchivo_;

  bool actualizando_ = false;
  bool posicionRestaurada_ = false;
  bool posicionGuardada_ = false;
};
