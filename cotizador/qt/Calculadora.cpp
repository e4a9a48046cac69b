/*
 * Builds the converter dialog and keeps its fields in step with its model. Typing an amount,
 * picking a currency and receiving new prices each store their input in modelo_ and then call
 * Mostrar, which asks the model for the whole result again and writes it to the widgets. No
 * conversion is done here: the texts, the error and whether the prices are stale come from
 * Calcular. The constructor creates the widgets before it connects the edits or calls Mostrar,
 * which uses them without a null check.
 */
#include "cotizador/qt/Calculadora.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cotizador/nucleo/presentacion/ModeloPreferencias.h"
#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"
#include "cotizador/qt/TextoQt.h"

namespace pr = cotizador::nucleo::presentacion;

namespace {

QColor Color(pr::Rgb c) {
  return QColor(pr::Rojo(c), pr::Verde(c), pr::Azul(c));
}

}  // namespace

TCalculadora::TCalculadora(QWidget* parent) : QDialog(parent) {
  const pr::TextosCalculadora& t = pr::kTextosCalculadora;
  setObjectName(QStringLiteral("Calculadora"));
  setWindowTitle(TextoQt(t.titulo));
  // In the order the focus goes through them.
  edImporte = new QLineEdit(this);
  edImporte->setPlaceholderText(TextoQt(t.indicacionImporte));
  edImporte->setAccessibleName(TextoQt(t.nombreImporte));
  edImporte->setAccessibleDescription(TextoQt(t.descripcionImporte));
  cbMoneda = new QComboBox(this);
  cbMoneda->addItem(TextoQt(t.dolares), static_cast<int>(pr::Moneda::Dolares));
  cbMoneda->addItem(TextoQt(t.pesos), static_cast<int>(pr::Moneda::Pesos));
  cbMoneda->setAccessibleName(TextoQt(t.nombreMoneda));
  edComprando = new QLineEdit(this);
  edVendiendo = new QLineEdit(this);
  for (auto [campo, nombre] :
       {std::pair{edComprando, t.nombreComprando}, std::pair{edVendiendo, t.nombreVendiendo}}) {
    campo->setReadOnly(true);
    campo->setAccessibleName(TextoQt(nombre));
    // Wide enough for "para tener $100 000,00 se venden US$98,04".
    campo->setMinimumWidth(300);
  }
  lbPrecios = new QLabel(this);
  lbPrecios->setWordWrap(true);
  lbPrecios->setTextFormat(Qt::PlainText);
  lbPrecios->setAccessibleName(TextoQt(t.nombrePrecios));
  lbError = new QLabel(this);
  lbError->setWordWrap(true);
  lbError->setTextFormat(Qt::PlainText);
  // The mask drops the alpha byte a QRgb carries, 0xFFF0F0F0 becoming 0xF0F0F0, so the model gets
  // bare RGB. The colour is picked once, from the palette at construction.
  const QColor error(pr::ColorError(palette().color(QPalette::Window).rgb() & 0xFFFFFF));
  lbError->setStyleSheet(QStringLiteral("color: %1;").arg(error.name()));
  lbError->hide();

  auto* formulario = new QFormLayout;
  formulario->addRow(TextoQt(t.importe), edImporte);
  formulario->addRow(TextoQt(t.moneda), cbMoneda);
  formulario->addRow(TextoQt(t.comprando), edComprando);
  formulario->addRow(TextoQt(t.vendiendo), edVendiendo);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Close, this);
  botones->button(QDialogButtonBox::Close)->setText(TextoQt(t.cerrar));
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* todo = new QVBoxLayout(this);
  todo->addLayout(formulario);
  todo->addWidget(lbError);
  todo->addWidget(lbPrecios);
  todo->addWidget(botones);

  connect(edImporte, &QLineEdit::textChanged, this, [this](const QString& texto) {
    modelo_.importe = texto.toStdU16String();
    Mostrar();
  });
  // Connected after the items are added: the first addItem on an empty box moves the index from -1
  // to 0 and emits this signal, which would run Mostrar before the result fields exist.
  connect(cbMoneda, &QComboBox::currentIndexChanged, this, [this] {
    modelo_.moneda = static_cast<pr::Moneda>(cbMoneda->currentData().toInt());
    Mostrar();
  });
  Mostrar();
}

void TCalculadora::FijarPrecios(std::optional<int32_t> compra, std::optional<int32_t> venta,
                                const cotizador::nucleo::VistaCiclo::TextosFrescura& frescura) {
  modelo_.FijarPrecios(compra, venta, frescura);
  Mostrar();
}

void TCalculadora::Mostrar() {
  const pr::ResultadoCalculadora r = modelo_.Calcular();
  // Greyed with the prices, in the grey the window gives them.
  const QColor texto =
      r.vencidos ? Color(pr::kColorPrecioVencido) : palette().color(QPalette::Text);
  for (auto [campo, valor] :
       {std::pair{edComprando, &r.comprando}, std::pair{edVendiendo, &r.vendiendo}}) {
    // Setting the same text again would drop the selection and move the cursor to the end, so a
    // refresh that changes nothing leaves a selected result selected.
    if (campo->text() != TextoQt(*valor)) campo->setText(TextoQt(*valor));
    QPalette p = campo->palette();
    p.setColor(QPalette::Text, texto);
    campo->setPalette(p);
  }
  lbPrecios->setText(TextoQt(r.precios));
  // A label draws its text with WindowText where a line edit uses Text, so the grey goes into
  // another role here.
  QPalette p = lbPrecios->palette();
  p.setColor(QPalette::WindowText,
             r.vencidos ? Color(pr::kColorPrecioVencido) : palette().color(QPalette::WindowText));
  lbPrecios->setPalette(p);
  lbError->setText(TextoQt(r.error));
  // Hidden, the label takes no room in the layout.
  lbError->setVisible(!r.error.empty());
}
