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
#include <thread>
#include <vector>

#include "Frescura.h"
#include "RegistroPrecios.h"
#include "ReglasAviso.h"
#include "reloj.h"
#include "sonido.h"

namespace plataforma {
class AlmacenRegistro;
}
namespace Ui {
class TMain;
}
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class TBandeja;
class TPanelProgreso;
class TVentanaHistorial;
class CancelacionObtencion;
class TVistaDiario;

// The quote page address: $CAMBIOLO_URL when set, else the text value "URL" of the
// application store when it holds one, else the build setting.
std::u16string DireccionCotizacion(const plataforma::AlmacenRegistro* registro = nullptr);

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
  std::shared_ptr<Notificador> avisos;  // none: changes are not told
  bool bandeja = false;                 // an icon in the desktop's tray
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

  // When the prices were last confirmed, under them.
  QLabel* lbConfirmado = nullptr;
  // The context menu's actions; the tray's menu shares the first two.
  QAction* acActualizar = nullptr;
  QAction* acPreferencias = nullptr;
  QAction* acHistorial = nullptr;
  QAction* acAcercaDe = nullptr;
  QMenu* MenuContextual = nullptr;
  TBandeja* Bandeja = nullptr;  // with DependenciasMain::bandeja only

 public slots:
  void Timer1Timer();
  // A refresh now, through the tick handler; the count to the next one starts again.
  // Nothing while a refresh runs.
  void ActualizarAhora();
  // The preferences dialog; what it stores takes effect at once.
  void AbrirPreferencias();
  // Takes the address and the alert settings from the store again.
  void AplicarPreferencias();
  void AcercaDe();
  // The history chart of memo.txt, read again at every opening.
  void AbrirHistorial();
  // Greys the prices when they are no longer current, says since when, and updates the
  // tray's tooltip. Runs at every tick and after every page read.
  void RevisarFrescura();

 signals:
  // A refresh has ended and its outcome is on show (the next count has begun).
  void ActualizacionTerminada();

 public:
  // A refresh is fetching the page; the window goes on painting meanwhile.
  bool Actualizando() const { return actualizando_; }
  // Why the last refresh failed, as the status text's tooltip says; empty after a good one.
  const QString& UltimoFallo() const { return ultimoFallo_; }

 public:
  // The first show puts the window back where it was last closed.
  void setVisible(bool visible) override;

 protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  struct Obtenido;
  void FormCreate();
  void Actualizar();
  void TerminarActualizacion(Obtenido obtenido);
  void CancelarActualizacion();
  void AgregarMemo(const std::u16string& linea) { registro_.AgregarMemo(linea); }
  // What the recording shows.
  void MostrarPrecio(Precio precio, int32_t valor) override;
  void MostrarDiario(const Diario& diario) override;
  void AgregarAlDiario(const Diario& diario, std::u16string_view agregado) override;
  // Journal lines that could not be written get a last try; those left are named to
  // the user and written to standard error, so that closing never loses them unsaid.
  void CerrarDiario();
  void MostrarLectura(const LecturaPagina& lectura) override;
  void PrepararAgregados();
  void RestaurarPosicion();
  void GuardarPosicion();
  void Reportar(const QString& mensaje);
  void FijarColores();
  // Lets the window take any size while the desktop holds it maximised, and fixes it
  // again once the desktop has put it back.
  void LiberarTamano();
  void PedirTamanoNormal();
  void VolverATamanoFijo();

  std::unique_ptr<Ui::TMain> ui_;
  DependenciasMain dep_;
  RegistroPrecios registro_;

  // The fetch of the refresh under way runs on trabajador_; closing the window gives
  // it up through cancelacion_.
  bool actualizando_ = false;
  std::thread trabajador_;
  std::unique_ptr<CancelacionObtencion> cancelacion_;
  QString ultimoFallo_;
  bool posicionRestaurada_ = false;
  bool posicionGuardada_ = false;
  bool diarioCerrado_ = false;
  bool vigilaEstado_ = false;

  ControlFrescura frescura_;
  std::optional<bool> vencidoMostrado_;
  QString estiloPrecio_;
  AjustesAviso ajustes_;
  std::optional<int32_t> ultimaCompra_, ultimaVenta_;  // as the last pages gave them
  std::unique_ptr<QMenu> menuContextual_;
  std::unique_ptr<TVentanaHistorial> historial_;

 public:
  TVentanaHistorial* VentanaHistorial() const { return historial_.get(); }
};
