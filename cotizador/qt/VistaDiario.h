// The journal box: a read-only view over the journal's row index that lays out and draws
// only the pieces in sight, so that neither a journal of ten million lines nor one line
// of a million characters costs more to show than a short one. Line numbers count from
// the earliest line the box has read.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "cotizador/nucleo/presentacion/IndiceDiario.h"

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
  // Reads more of the journal's lines, before those the box holds: all of them, or at
  // least as many again.
  void ConocerMas(bool todas);
  QTextLayout& Distribuir(size_t tramo);
  int FilasEnVista() const;
  void ActualizarRango();
  void IrAlFinal();
  std::optional<size_t> LineaEn(int y) const;
  void OlvidarDistribuciones();
  void SeguirAncho();

  // The lines, their pieces, the rows counted and the selection.
  cotizador::nucleo::presentacion::IndiceDiario indice_;
  std::unordered_map<size_t, std::unique_ptr<QTextLayout>> distribuciones_;
  qreal alto_ = 1;
  int ancho_ = 0;

  bool alPrincipio_ = false;  // the scroll bar was taken to its top

  mutable QString textoAccesible_;
  mutable bool textoAccesibleAlDia_ = false;
  QList<QAction*> accionesMenu_;
};
