// The journal box: a read-only view of the journal that reads its lines from the end
// back as far as it is scrolled and lays out only what is in sight, so that neither a
// journal of ten million lines nor one line of a million characters costs more to show
// than a short one. Line numbers count from the earliest line the box has read.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cotizador::nucleo {
class Diario;
}
class QAction;
class QTextLayout;

class TVistaDiario : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TVistaDiario(QWidget* parent = nullptr);
  ~TVistaDiario() override;

  // Shows the journal afresh (loaded or replaced), with its newest line in view. The
  // journal must outlive the box or be replaced first.
  void Mostrar(const cotizador::nucleo::Diario& diario);
  // Lines were added at the end of the journal; the newest comes into view.
  void Agregado(const cotizador::nucleo::Diario& diario);

  // The whole text as a plain text box gives it: the lines joined by line feeds.
  QString toPlainText() const;
  // The whole lines the user selected, joined the same way; empty when none.
  QString TextoSeleccionado() const;
  void SeleccionarTodo();
  // The text assistive technologies read: the whole journal, decoded once per change.
  const QString& TextoAccesible() const;
  // Actions the box's context menu offers after its own (the program's).
  void FijarAccionesMenu(QList<QAction*> acciones) { accionesMenu_ = std::move(acciones); }
  // The row the first row in sight is, counting from the journal's first (for tests).
  int PrimeraFilaVisible() const;
  int FilasTotales() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // A piece: a line, or a part of a long one. Long lines are laid out piece by piece,
  // so that a paint lays out a bounded amount of text however long the line.
  struct Larga {
    size_t linea;
    size_t tramos;
    size_t extraAntes;  // pieces beyond one per line, in the long lines before this
  };
  struct Ubicacion {
    size_t tramo;
    int fila;  // row within the piece
  };

  static constexpr size_t kNinguna = static_cast<size_t>(-1);

  // Reads more of the journal's lines, before those the box holds: all of them, or at
  // least as many again.
  void ConocerMas(bool todas);
  void MedirLargas();
  size_t Tramos() const;
  size_t PrimerTramo(size_t linea) const;
  std::pair<size_t, size_t> LineaDeTramo(size_t tramo) const;
  QString TextoTramo(size_t tramo);
  QString TextoLinea(size_t linea) const;
  QTextLayout& Distribuir(size_t tramo);
  void AnotarFilas(size_t tramo, int filas);
  size_t ExtraAntes(size_t tramo) const;
  size_t PrimeraFila(size_t tramo) const;
  Ubicacion Ubicar(size_t fila) const;
  size_t Filas() const;
  int FilasEnVista() const;
  void ActualizarRango();
  void IrAlFinal();
  std::optional<size_t> LineaEn(int y);
  void OlvidarDistribuciones();
  void SeguirAncho();

  const cotizador::nucleo::Diario* diario_ = nullptr;
  std::vector<Larga> largas_;
  size_t lineasMedidas_ = 0;
  // The decoded text of the last long line shown, so that its pieces decode it once.
  size_t lineaDecodificada_ = kNinguna;
  std::u16string textoDecodificado_;

  // Rows beyond one of the pieces laid out so far, and their running sums by piece;
  // a piece not laid out yet counts as one row until it is.
  std::map<size_t, int> filasExtra_;
  mutable std::vector<std::pair<size_t, size_t>> sumas_;
  mutable bool sumasAlDia_ = true;
  size_t totalExtra_ = 0;

  std::unordered_map<size_t, std::unique_ptr<QTextLayout>> distribuciones_;
  qreal alto_ = 1;
  int ancho_ = 0;

  std::optional<size_t> ancla_, extremo_;  // selected lines
  bool alPrincipio_ = false;               // the scroll bar was taken to its top

  mutable QString textoAccesible_;
  mutable bool textoAccesibleAlDia_ = false;
  QList<QAction*> accionesMenu_;
};
