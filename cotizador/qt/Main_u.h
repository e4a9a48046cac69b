// The main window: the two prices, the change journal and the status bar, showing what
// the refresh cycle (CicloRefresco) tells it and forwarding what the user does.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cotizador/nucleo/CicloRefresco.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "plataforma/reloj.h"
#include "plataforma/sonido.h"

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
class TVentanaCotizaciones;
class TVentanaHistorial;
class TVistaDiario;

// The text as a tooltip shows it letter for letter: one that Qt would take for markup
// is escaped, any other is given as it is.
QString TooltipPlano(const QString& texto);

// What the window needs from outside; the entry fills it from the load-time
// set-up, tests from their fixtures.
struct DependenciasMain {
  std::u16string carpetaDatos;       // holds Cambiolo.ini, memo.txt, Cambiolo.wav
  std::u16string carpetaAplicacion;  // receives the raw page copy
  // None: the address in force ($CAMBIOLO_URL, the store's, the build's).
  std::optional<std::u16string> direccion;
  std::shared_ptr<plataforma::Reloj> reloj = plataforma::RelojSistema();
  std::shared_ptr<plataforma::ReproductorSonido> sonido;  // none: silent
  // The application module's registry store; the window keeps its place under "Main".
  plataforma::AlmacenRegistro* registro = nullptr;
  // The toolkit's standard error box; tests record instead.
  std::function<void(const QString&)> mostrarError;
  std::shared_ptr<cotizador::nucleo::Notificador> avisos;  // none: changes are not told
  bool bandeja = false;                                    // an icon in the desktop's tray
  cotizador::nucleo::FuncionObtener obtener;               // the page fetch; required
};

class TMain : public QWidget, private cotizador::nucleo::VistaCiclo {
  Q_OBJECT

 public:
  explicit TMain(DependenciasMain dependencias, QWidget* parent = nullptr);
  ~TMain() override;

  // The rules behind the window: the prices, the journal, the refresh cycle.
  cotizador::nucleo::CicloRefresco& Ciclo() { return ciclo_; }
  const cotizador::nucleo::CicloRefresco& Ciclo() const { return ciclo_; }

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
  // "Cotizaciones…", in the menus once other quotes are followed.
  QAction* acCotizaciones = nullptr;
  QMenu* MenuContextual = nullptr;
  TBandeja* Bandeja = nullptr;  // with DependenciasMain::bandeja only

 public slots:
  // The timer's tick, for the cycle.
  void Timer1Timer();
  // A refresh now; the count to the next one starts again. Nothing while one runs.
  void ActualizarAhora();
  // The preferences dialog; what it stores takes effect at once.
  void AbrirPreferencias();
  // Takes the address and the alert settings from the store again.
  void AplicarPreferencias();
  void AcercaDe();
  // The history chart of memo.txt, read again at every opening.
  void AbrirHistorial();
  // The main quote and the other ones the user follows, side by side.
  void AbrirCotizaciones();

 signals:
  // A refresh has ended and its outcome is on show (the next count has begun).
  void ActualizacionTerminada();

 public:
  // Another start of the program was refused by the instance's marker: the window comes
  // back if it is hidden in the tray.
  void OtroArranque();

  // A refresh is fetching the page; the window goes on painting meanwhile.
  bool Actualizando() const { return ciclo_.Actualizando(); }

  // The first show puts the window back where it was last closed.
  void setVisible(bool visible) override;

  TVentanaHistorial* VentanaHistorial() const { return historial_.get(); }
  TVentanaCotizaciones* VentanaCotizaciones() const { return cotizaciones_.get(); }

 protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  // What the cycle shows.
  void MostrarPrecio(cotizador::nucleo::Precio precio, int32_t valor) override;
  void MostrarDiario(const cotizador::nucleo::Diario& diario) override;
  void AgregarAlDiario(const cotizador::nucleo::Diario& diario,
                       std::u16string_view agregado) override;
  void MostrarEstado(const std::u16string& texto, const std::u16string& motivo) override;
  void MostrarProgreso(int partes, int total) override;
  void MostrarFrescura(const TextosFrescura& textos) override;
  void MostrarError(const std::u16string& mensaje) override;
  void MostrarPendientes(const std::u16string& aviso) override;
  void ActualizacionMostrada() override { emit ActualizacionTerminada(); }
  void ReiniciarTic() override;
  void MostrarCotizaciones(
      const std::vector<cotizador::nucleo::EstadoCotizacion>& cotizaciones) override;
  // The window's, the journal's and the tray's menus, as the core lists them now.
  void ConstruirMenus();

  void PrepararAgregados();
  // Names for assistive technologies, and the keys: F5, Shift+F10 and Escape's kin.
  void PrepararAcceso();
  // The context menu of the control with the focus (the window's when none), at it.
  void MenuDesdeTeclado();
  // Under the prices: when they were confirmed, and what waits for the journal file.
  void MostrarConfirmado();
  void Reportar(const QString& mensaje);
  // Lets the window take any size while the desktop holds it maximised, and fixes it
  // again once the desktop has put it back.
  // The screens' areas that windows may take, in the toolkit's pixels.
  static std::vector<cotizador::nucleo::presentacion::Rectangulo> Pantallas();
  void LiberarTamano();
  void PedirTamanoNormal();
  void VolverATamanoFijo();
  // A close (the user's own, or one asked by the program) leaves it in the tray.
  bool SigueEnBandeja(bool delUsuario) const;
  // The window's action for a menu entry; none for a separator or the tray's own.
  QAction* Accion(cotizador::nucleo::presentacion::Accion accion) const;

  std::unique_ptr<Ui::TMain> ui_;
  DependenciasMain dep_;
  cotizador::nucleo::CicloRefresco ciclo_;

  bool posicionRestaurada_ = false;
  bool revisarLugar_ = false;  // the kept place is checked again once the frame is known
  bool vigilaEstado_ = false;
  bool enBandeja_ = false;  // hidden by a close, the program going on in the tray
  std::optional<bool> vencidoMostrado_;
  QString confirmado_, movimiento_, pendientes_, motivoBreve_;
  QString estiloPrecio_;
  std::unique_ptr<QMenu> menuContextual_;
  std::unique_ptr<TVentanaHistorial> historial_;
  std::unique_ptr<TVentanaCotizaciones> cotizaciones_;
  bool conCotizaciones_ = false;  // other quotes are followed: their entry in the menus
};
