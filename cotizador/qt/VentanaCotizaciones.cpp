/*
 * Shows the quotes in a table that takes no selection, in a window sized to fit it. Mostrar has
 * the core turn the states into rows, matches the number of items to them and rewrites the cells
 * in place. Ajustar then refits columns and window, but only if the number of rows changed or the
 * window is hidden. The fixed palette is set at construction and again after a style change.
 */
#include "cotizador/qt/VentanaCotizaciones.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "cotizador/nucleo/presentacion/ModeloCotizaciones.h"
#include "cotizador/qt/PaletaFija.h"
#include "cotizador/qt/TextoQt.h"

namespace pr = cotizador::nucleo::presentacion;

namespace {

// Split by the core's own functions, so the order of the bytes in an Rgb stays its concern.
QColor Color(pr::Rgb c) {
  return QColor(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

}  // namespace

// Qt::Window gives it a frame of its own even with a parent. Closing only hides it, so Mostrar can
// go on filling it and it reopens up to date.
TVentanaCotizaciones::TVentanaCotizaciones(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("VentanaCotizaciones"));
  setWindowTitle(TextoQt(pr::TextosCotizaciones::kTitulo));
  setAccessibleName(TextoQt(pr::TextosCotizaciones::kTitulo));

  Tabla = new QTreeWidget(this);
  Tabla->setObjectName(QStringLiteral("Tabla"));
  Tabla->setRootIsDecorated(false);
  Tabla->setUniformRowHeights(true);
  Tabla->setSelectionMode(QAbstractItemView::NoSelection);
  Tabla->setFocusPolicy(Qt::StrongFocus);
  Tabla->setAccessibleName(TextoQt(pr::TextosCotizaciones::kNombreTabla));
  Tabla->setAccessibleDescription(TextoQt(pr::TextosCotizaciones::kDescripcionTabla));
  const auto& columnas = pr::ColumnasCotizaciones();
  Tabla->setColumnCount(static_cast<int>(columnas.size()));
  QStringList titulos;
  for (const auto& c : columnas) titulos << TextoQt(c.titulo);
  Tabla->setHeaderLabels(titulos);
  for (int i = 0; i < static_cast<int>(columnas.size()); ++i) {
    Tabla->setColumnWidth(i, columnas[i].ancho);
    if (columnas[i].derecha)
      Tabla->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
  }
  Tabla->header()->setStretchLastSection(false);
  // With no scroll bars, what does not fit cannot be reached: Ajustar has to give the table its
  // full size.
  Tabla->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Tabla->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  lbNota = new QLabel(TextoQt(pr::TextosCotizaciones::kNota), this);
  lbNota->setObjectName(QStringLiteral("lbNota"));
  lbNota->setWordWrap(true);
  btCerrar = new QPushButton(TextoQt(pr::TextosCotizaciones::kCerrar), this);
  connect(btCerrar, &QPushButton::clicked, this, &QWidget::close);

  auto* abajo = new QHBoxLayout;
  abajo->addWidget(lbNota, 1);
  abajo->addWidget(btCerrar, 0, Qt::AlignBottom);
  auto* capas = new QVBoxLayout(this);
  capas->setContentsMargins(pr::kMargenCotizaciones, pr::kMargenCotizaciones,
                            pr::kMargenCotizaciones, pr::kMargenCotizaciones);
  capas->addWidget(Tabla, 1);
  capas->addLayout(abajo);

  // A window of its own: Escape closes it, as the history.
  auto* cerrar = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(cerrar, &QShortcut::activated, this, &QWidget::close);
  // The main window's fixed look: a greyed row is grey on white whatever the theme.
  FijarPaletaFija(this);
}

// A new style may bring its own colours, so the fixed ones are set again once the base class has
// dealt with the change.
void TVentanaCotizaciones::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::StyleChange) FijarPaletaFija(this);
}

void TVentanaCotizaciones::Mostrar(
    const std::vector<cotizador::nucleo::EstadoCotizacion>& estados) {
  const std::vector<pr::FilaCotizaciones> filas = pr::FilasCotizaciones(estados);
  const auto& columnas = pr::ColumnasCotizaciones();
  // Taken before the two loops below, which make both counts equal.
  const bool cambio = Tabla->topLevelItemCount() != static_cast<int>(filas.size());
  // Taking an item out of the tree passes it to the caller, hence the delete. Going from 5 items
  // to 3 removes indexes 4 and 3.
  while (Tabla->topLevelItemCount() > static_cast<int>(filas.size()))
    delete Tabla->takeTopLevelItem(Tabla->topLevelItemCount() - 1);
  while (Tabla->topLevelItemCount() < static_cast<int>(filas.size()))
    Tabla->addTopLevelItem(new QTreeWidgetItem);
  for (int f = 0; f < static_cast<int>(filas.size()); ++f) {
    QTreeWidgetItem* item = Tabla->topLevelItem(f);
    const pr::FilaCotizaciones& fila = filas[f];
    const QColor color = Color(fila.color);
    for (int c = 0; c < static_cast<int>(fila.celdas.size()); ++c) {
      const QString texto = TextoQt(fila.celdas[c]);
      if (item->text(c) != texto) item->setText(c, texto);
      item->setForeground(c, color);
      item->setToolTip(c, TextoQt(fila.tooltip));
      // Cells and columns share an index, so a row may not have more cells than there are columns.
      if (columnas[c].derecha) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    item->setData(0, Qt::AccessibleTextRole, TextoQt(fila.nombreAccesible));
  }
  // While the window is on show with the same number of rows its size is left alone, so a changed
  // price does not make it jump under the user.
  if (cambio || isHidden()) Ajustar();
}

void TVentanaCotizaciones::Ajustar() {
  // Each column as wide as its widest text, and never narrower than the core's width.
  const auto& columnas = pr::ColumnasCotizaciones();
  int ancho = 0;
  for (int i = 0; i < Tabla->columnCount(); ++i) {
    Tabla->resizeColumnToContents(i);
    // A content width of 70 against a core width of 90 gives 90; one of 120 stays 120.
    Tabla->setColumnWidth(i, std::max(Tabla->columnWidth(i), columnas[i].ancho));
    ancho += Tabla->columnWidth(i);
  }
  const int filas = std::max(1, Tabla->topLevelItemCount());
  // The first row's height serves for all, as the rows are uniform. An empty table counts as one
  // row, and as sizeHintForRow then gives -1 the font's height plus 4 is used. With a header of 24
  // and three rows of 22, alto is 90.
  const int alto = Tabla->header()->sizeHint().height() +
                   filas * std::max(Tabla->sizeHintForRow(0), fontMetrics().height() + 4);
  const int marco = 2 * Tabla->frameWidth();
  // As tall as its rows: the window grows and shrinks with the list of quotes.
  Tabla->setMinimumWidth(ancho + marco);
  Tabla->setFixedHeight(alto + marco);
  // Comes last, so that it works from the limits just set on the table.
  adjustSize();
}
