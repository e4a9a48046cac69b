/*
 * Shows a quote's history as a chart, with a choice of quote and range and export to PNG or CSV.
 * The state is in modelo_, which is also handed to the chart. Reloading, adding, choosing a quote
 * and changing the range all alter the model first, then copy its texts to the labels and end in
 * Mostrar, which asks for the redraw. The pickers call the same methods as outside code, so those
 * methods also set the pickers to match.
 */
#include "cotizador/qt/VentanaHistorial.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "cotizador/qt/Accesible.h"
#include "cotizador/qt/PaletaFija.h"
#include "cotizador/qt/TextoQt.h"
#include "plataforma/archivos.h"

using cotizador::nucleo::presentacion::FormatoExportacion;
using cotizador::nucleo::presentacion::kOpcionesRango;
using cotizador::nucleo::presentacion::ModeloHistorial;
using cotizador::nucleo::presentacion::TextosHistorial;

TVentanaHistorial::TVentanaHistorial(std::u16string rutaDiario,
                                     std::shared_ptr<plataforma::Reloj> reloj, QWidget* parent)
    : QWidget(parent, Qt::Window), modelo_(std::move(rutaDiario), std::move(reloj)) {
  setObjectName(QStringLiteral("VentanaHistorial"));
  setWindowTitle(TextoQt(TextosHistorial::kTitulo));
  resize(cotizador::nucleo::presentacion::kAnchoVentana,
         cotizador::nucleo::presentacion::kAltoVentana);

  auto* rangos = new QHBoxLayout;
  // First, as the choice that says what all the rest is about.
  cbCotizacion = new QComboBox(this);
  cbCotizacion->setObjectName(QStringLiteral("cbCotizacion"));
  cbCotizacion->setAccessibleName(TextoQt(TextosHistorial::kNombreEleccion));
  cbCotizacion->hide();
  // activated is sent for the user's choice only, not for clear() or setCurrentIndex(), so
  // FijarOtras and Elegir can set the list without being called back.
  connect(cbCotizacion, &QComboBox::activated, this, [this](int i) {
    if (i >= 0) Elegir(static_cast<size_t>(i));
  });
  rangos->addWidget(cbCotizacion);
  grupoRango_ = new QButtonGroup(this);
  QPushButton* botones[std::size(kOpcionesRango)];
  for (size_t i = 0; i < std::size(kOpcionesRango); ++i) {
    const auto& o = kOpcionesRango[i];
    auto* b = new QPushButton(TextoQt(o.texto), this);
    b->setCheckable(true);
    b->setAccessibleDescription(TextoQt(o.descripcion));
    // The button's id is the value of its range, not its position, which lets idClicked be cast
    // straight back to a Rango.
    grupoRango_->addButton(b, static_cast<int>(o.rango));
    rangos->addWidget(b);
    botones[i] = b;
  }
  // Named by position: kOpcionesRango must keep this order and have at least four entries.
  btHoy = botones[0];
  btSemana = botones[1];
  btMes = botones[2];
  btTodo = botones[3];
  // The model's starting range must be one of the options, since button() gives null for an id it
  // does not know.
  grupoRango_->button(static_cast<int>(modelo_.RangoElegido()))->setChecked(true);
  connect(grupoRango_, &QButtonGroup::idClicked, this,
          [this](int id) { FijarRango(static_cast<Rango>(id)); });
  rangos->addStretch();
  btPng = new QPushButton(TextoQt(TextosHistorial::kExportarPng), this);
  btCsv = new QPushButton(TextoQt(TextosHistorial::kExportarCsv), this);
  connect(btPng, &QPushButton::clicked, this, [this] { ElegirYExportar(FormatoExportacion::Png); });
  connect(btCsv, &QPushButton::clicked, this, [this] { ElegirYExportar(FormatoExportacion::Csv); });
  rangos->addWidget(btPng);
  rangos->addWidget(btCsv);

  Grafico = new TGraficoHistorial(modelo_, this);
  // Moving over the chart changes only the reading, so this label is set without going through
  // Mostrar.
  connect(Grafico, &TGraficoHistorial::LecturaCambiada, this,
          [this] { lbPunto->setText(TextoQt(modelo_.Lectura())); });
  connect(Grafico, &TGraficoHistorial::Redimensionado, this, &TVentanaHistorial::Mostrar);
  lbPunto = new QLabel(this);
  lbPunto->setObjectName(QStringLiteral("lbPunto"));
  lbNota = new QLabel(this);
  lbNota->setObjectName(QStringLiteral("lbNota"));
  // The note may quote a failure's words: shown as they are, never as markup.
  lbNota->setTextFormat(Qt::PlainText);
  // Padded to six hexadecimal digits, as a style sheet needs: 0x80FF becomes #0080ff, where
  // without the zeros it would be #80ff, another colour.
  lbNota->setStyleSheet(EstiloPropio(
      lbNota, QStringLiteral("color: #%1;")
                  .arg(cotizador::nucleo::presentacion::kColorNota, 6, 16, QLatin1Char('0'))));

  auto* capas = new QVBoxLayout(this);
  capas->addLayout(rangos);
  capas->addWidget(Grafico, 1);
  capas->addWidget(lbPunto);
  capas->addWidget(lbNota);

  setAccessibleName(TextoQt(TextosHistorial::kNombreVentana));
  btPng->setAccessibleDescription(TextoQt(TextosHistorial::kDescripcionPng));
  btCsv->setAccessibleDescription(TextoQt(TextosHistorial::kDescripcionCsv));
  Grafico->setAccessibleName(TextoQt(TextosHistorial::kNombreGrafico));
  NombrarValor(lbPunto, TextoQt(TextosHistorial::kNombreLectura));
  NombrarValor(lbNota, TextoQt(TextosHistorial::kNombreNota));
  // A window of its own without buttons to close it: Escape does.
  auto* cerrar = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(cerrar, &QShortcut::activated, this, &QWidget::close);
  // The main window's fixed look here too: a dark theme would put its light texts and
  // dark fills around a chart drawn on white.
  FijarPaletaFija(this);
}

void TVentanaHistorial::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::StyleChange) FijarPaletaFija(this);
}

TVentanaHistorial::~TVentanaHistorial() = default;

// The note is set here because Mostrar leaves it alone; RecargarDe, Agregar and Elegir do the
// same.
void TVentanaHistorial::Recargar() {
  modelo_.Recargar();
  lbNota->setText(TextoQt(modelo_.Nota()));
  Mostrar();
}

void TVentanaHistorial::RecargarDe(std::string_view diario) {
  modelo_.RecargarDe(diario);
  lbNota->setText(TextoQt(modelo_.Nota()));
  Mostrar();
}

void TVentanaHistorial::Agregar(std::u16string_view agregado) {
  modelo_.Agregar(agregado);
  lbNota->setText(TextoQt(modelo_.Nota()));
  Mostrar();
}

// Rebuilds the list from the model's options, then selects the model's choice, read after the
// change so that the index fits the new list. With a single option there is nothing to choose and
// the list is hidden.
void TVentanaHistorial::FijarOtras(
    std::vector<cotizador::nucleo::presentacion::DiarioCotizacion> otras) {
  modelo_.FijarOtras(std::move(otras));
  const auto opciones = modelo_.Opciones();
  cbCotizacion->clear();
  for (const auto& o : opciones) cbCotizacion->addItem(TextoQt(o.texto));
  cbCotizacion->setCurrentIndex(static_cast<int>(modelo_.Eleccion()));
  cbCotizacion->setVisible(opciones.size() > 1);
  setWindowTitle(TextoQt(modelo_.Titulo()));
}

void TVentanaHistorial::Elegir(size_t indice) {
  modelo_.Elegir(indice);
  // Read back from the model rather than taken from indice, so the list shows the choice the model
  // holds.
  cbCotizacion->setCurrentIndex(static_cast<int>(modelo_.Eleccion()));
  setWindowTitle(TextoQt(modelo_.Titulo()));
  lbNota->setText(TextoQt(modelo_.Nota()));
  Mostrar();
}

void TVentanaHistorial::FijarRango(Rango rango) {
  modelo_.FijarRango(rango);
  // A click has checked the button already; this is for calls from code. A range without a button
  // is still set in the model.
  if (auto* b = grupoRango_->button(static_cast<int>(rango))) b->setChecked(true);
  Mostrar();
}

// Refreshes what depends on the range and the data. update() only schedules the painting, so
// several calls in a row cost one redraw.
void TVentanaHistorial::Mostrar() {
  lbPunto->setText(TextoQt(modelo_.Lectura()));
  Grafico->setAccessibleDescription(TextoQt(modelo_.Descripcion()));
  Grafico->update();
}

QString TVentanaHistorial::TextoEn(int64_t minuto) const {
  return TextoQt(modelo_.TextoEn(minuto));
}

bool TVentanaHistorial::ExportarPng(const QString& ruta) {
  // Twice the chart's pixels at a device ratio of 2: a chart of 600 by 300 is drawn at its own
  // measures into 1200 by 600, with finer lines and text.
  QImage imagen(Grafico->size() * 2, QImage::Format_ARGB32);
  imagen.setDevicePixelRatio(2);
  // A new QImage holds undefined pixels, so it is filled before the chart is drawn on it.
  imagen.fill(Qt::white);
  Grafico->render(&imagen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoded in memory first, so a failure here leaves a file already at ruta untouched.
  if (!imagen.save(&buffer, "PNG")) return false;
  return plataforma::ReemplazarArchivo(ruta.toStdU16String(),
                                       std::string_view(bytes.constData(), bytes.size()));
}

bool TVentanaHistorial::ExportarCsv(const QString& ruta) {
  return modelo_.ExportarCsv(ruta.toStdU16String());
}

void TVentanaHistorial::ElegirYExportar(FormatoExportacion formato) {
  const auto e = modelo_.ExportacionDe(formato);
  const QString ruta =
      QFileDialog::getSaveFileName(this, TextoQt(e.titulo), TextoQt(e.nombre), TextoQt(e.filtro));
  // An empty path means the user cancelled, which is not a failure and gets no message.
  if (ruta.isEmpty()) return;
  // Both formats report failure by returning false and share one warning, which names the path;
  // success is silent.
  if (!(formato == FormatoExportacion::Png ? ExportarPng(ruta) : ExportarCsv(ruta)))
    QMessageBox::warning(this, TextoQt(TextosHistorial::kTitulo),
                         TextoQt(ModeloHistorial::TextoFalloExportacion(ruta.toStdU16String())));
}
