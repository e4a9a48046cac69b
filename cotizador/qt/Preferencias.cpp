/*
 * Builds the settings dialog from the rows the model lists and keeps that model in step with the
 * widgets: edits are copied into modelo_.campos or modelo_.otras as they happen, and accept() asks
 * the model to check and store them. The form's widgets get their starting values before their
 * signals are connected, so filling them in is not taken for an edit. The address check runs
 * through the model, and MostrarPrueba draws what the model then says of it. The other quotes are
 * redrawn whole by MostrarOtras, which raises mostrandoOtras_ so that the signals it causes are
 * ignored.
 */
#include "cotizador/qt/Preferencias.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "cotizador/nucleo/ValoresAlmacen.h"
#include "cotizador/qt/Accesible.h"

using cotizador::nucleo::presentacion::BotonCotizaciones;
using cotizador::nucleo::presentacion::CampoCotizacion;
using cotizador::nucleo::presentacion::ColorError;
using cotizador::nucleo::presentacion::Control;
using cotizador::nucleo::presentacion::FilaPreferencias;
using cotizador::nucleo::presentacion::TextosEdicionCotizaciones;

namespace {

// The length goes along because a view need not end in a null character.
QString Q(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

namespace {

// The check's result comes back as a queued call, dropped by Qt once the dialog is gone.
OpcionesPreferencias ConCola(OpcionesPreferencias opciones, QObject* dialogo) {
  // A queue is added only when there is a fetch and the caller brought none, so a caller can still
  // decide how the result is delivered.
  if (opciones.obtener && !opciones.encolar)
    opciones.encolar = [dialogo](std::function<void()> trabajo) {
      // Queued even when called from the dialog's own thread: the work runs later, from that
      // thread's event loop, where it may touch widgets.
      QMetaObject::invokeMethod(dialogo, std::move(trabajo), Qt::QueuedConnection);
    };
  return opciones;
}

}  // namespace

// The model's rows have to include the controls connected at the end, since Crear is what makes
// those widgets and their pointers are used without a test. ConCola can be given `this` because
// the QDialog base is built before modelo_.
TPreferencias::TPreferencias(plataforma::AlmacenRegistro& almacen, QWidget* parent,
                             OpcionesPreferencias opciones)
    : QDialog(parent), modelo_(almacen, ConCola(std::move(opciones), this)) {
  setWindowTitle(Q(cotizador::nucleo::presentacion::kTituloPreferencias));
  setObjectName(QStringLiteral("Preferencias"));
  // Made row by row, in the model's order, which is the order they are drawn in: that
  // is the order the focus goes through them.
  auto* formulario = new QFormLayout;
  for (const FilaPreferencias& f : modelo_.Filas()) {
    QWidget* w = Crear(f.control);
    // Whichever row has a button text gets btProbar, so one row at most may have it, and Crear
    // must have made the button by then.
    if (!f.boton.empty()) {
      // The field and its button share the row; the label still names the field.
      btProbar->setText(Q(f.boton));
      btProbar->setToolTip(Q(f.consejoBoton));
      auto* fila = new QWidget(this);
      auto* junto = new QHBoxLayout(fila);
      junto->setContentsMargins(0, 0, 0, 0);
      // The stretch of 1 gives the field all the spare width; the button keeps its own.
      junto->addWidget(w, 1);
      junto->addWidget(btProbar);
      if (!f.nombreAccesible.empty()) w->setAccessibleName(Q(f.nombreAccesible));
      if (!f.descripcionAccesible.empty()) w->setAccessibleDescription(Q(f.descripcionAccesible));
      if (auto* campo = qobject_cast<QLineEdit*>(w)) campo->setPlaceholderText(Q(f.indicacion));
      formulario->addRow(Q(f.etiqueta), fila);
      // addRow made the container the label's buddy, and a container takes no typing. Pointing the
      // label at the field sends its shortcut key there.
      if (auto* etiqueta = qobject_cast<QLabel*>(formulario->labelForField(fila)))
        etiqueta->setBuddy(w);
      continue;
    }
    // The casts choose the text by kind of widget: a check box or a label shows texto, a line edit
    // shows indicacion while empty, and the period list takes neither.
    if (auto* caja = qobject_cast<QCheckBox*>(w)) caja->setText(Q(f.texto));
    if (auto* nota = qobject_cast<QLabel*>(w)) nota->setText(Q(f.texto));
    if (auto* campo = qobject_cast<QLineEdit*>(w)) campo->setPlaceholderText(Q(f.indicacion));
    if (!f.nombreAccesible.empty()) w->setAccessibleName(Q(f.nombreAccesible));
    if (!f.descripcionAccesible.empty()) w->setAccessibleDescription(Q(f.descripcionAccesible));
    if (!f.consejo.empty()) w->setToolTip(Q(f.consejo));
    w->setEnabled(modelo_.Activo(f.control));
    if (!f.visible) w->hide();
    // A full-width row spans both columns and has no label, so its etiqueta is not used.
    if (f.todoElAncho)
      formulario->addRow(w);
    else
      formulario->addRow(Q(f.etiqueta), w);
  }
  // Crear leaves the button without text, and only a row with a button gives it one. Still empty
  // here means no row took it, and it would otherwise float over the dialog outside the form.
  if (btProbar->text().isEmpty()) btProbar->hide();
  // The note is drawn twice: as soon as Probar returns, for the state the model is in then, and
  // again when the result arrives. PruebaTerminada comes after the second, so a listener finds the
  // result already on show.
  connect(btProbar, &QPushButton::clicked, this, [this] {
    modelo_.Probar([this] {
      MostrarPrueba();
      emit PruebaTerminada();
    });
    MostrarPrueba();
  });

  lbError = new QLabel(this);
  // The error colour is chosen for the window's background. rgb() carries the alpha in its top
  // byte, which the mask drops: opaque white, 0xFFFFFFFF, is passed as 0xFFFFFF.
  const QColor error(ColorError(palette().color(QPalette::Window).rgb() & 0xFFFFFF));
  lbError->setStyleSheet(QStringLiteral("color: %1;").arg(error.name()));
  lbError->setWordWrap(true);
  // Left to itself a QLabel guesses the format, and a message with tags in it would be drawn as
  // markup.
  lbError->setTextFormat(Qt::PlainText);
  lbError->hide();

  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  botones->button(QDialogButtonBox::Ok)->setText(Q(cotizador::nucleo::presentacion::kTextoAceptar));
  botones->button(QDialogButtonBox::Cancel)
      ->setText(Q(cotizador::nucleo::presentacion::kTextoCancelar));
  botones->setAccessibleName(Q(cotizador::nucleo::presentacion::kNombreBotonesPreferencias));
  connect(botones, &QDialogButtonBox::accepted, this, &TPreferencias::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &TPreferencias::reject);
  auto* todo = new QVBoxLayout(this);
  todo->addLayout(formulario);
  todo->addWidget(CrearOtras());
  todo->addWidget(lbError);
  todo->addWidget(botones);

  // Every edit goes to the model as it is made; one that corrects the field at fault
  // takes its message away.
  auto editado = [this](Control c) {
    if (!modelo_.Editado(c)) return;
    lbError->hide();
    lbError->clear();
  };
  // The new text is stored before the model is asked anything, so what editado and MostrarPrueba
  // get back can take account of the address now in the field.
  connect(edDireccion, &QLineEdit::textChanged, this, [this, editado](const QString& t) {
    modelo_.campos.direccion = t.toStdU16String();
    editado(Control::Direccion);
    MostrarPrueba();
  });
  connect(chkAvisos, &QCheckBox::toggled, this, [this](bool activo) {
    modelo_.campos.avisos = activo;
    // Asked after avisos is stored, since the model decides from it. The two fields are only
    // greyed: what was typed in them stays.
    for (Control c : {Control::Umbral, Control::Niveles}) Widget(c)->setEnabled(modelo_.Activo(c));
  });
  // Goes to the model as typed, finished or not; no number is read from it here.
  connect(edUmbral, &QLineEdit::textChanged, this, [this, editado](const QString& t) {
    modelo_.campos.umbral = t.toStdU16String();
    editado(Control::Umbral);
  });
  connect(edNiveles, &QLineEdit::textChanged, this, [this, editado](const QString& t) {
    modelo_.campos.niveles = t.toStdU16String();
    editado(Control::Niveles);
  });
  // The minutes come from the item's data, so the wording of the entries can change freely.
  connect(cbPeriodo, &QComboBox::currentIndexChanged, this,
          [this] { modelo_.campos.minutos = cbPeriodo->currentData().toInt(); });
  connect(chkInicioSesion, &QCheckBox::toggled, this,
          [this](bool si) { modelo_.campos.inicioSesion = si; });
  connect(chkSeguirEnBandeja, &QCheckBox::toggled, this,
          [this](bool si) { modelo_.campos.seguirEnBandeja = si; });
  connect(chkAjustarRegional, &QCheckBox::toggled, this,
          [this](bool si) { modelo_.campos.ajustarRegional = si; });
}

// Stores the new widget in its member and returns it through Widget, so a new control needs a case
// in both switches: one missing from Widget comes back as nullptr, which the constructor would
// dereference.
QWidget* TPreferencias::Crear(Control control) {
  const auto& campos = modelo_.campos;
  auto caja = [this](bool marcada) {
    auto* c = new QCheckBox(this);
    c->setChecked(marcada);
    return c;
  };
  switch (control) {
    case Control::Direccion:
      edDireccion = new QLineEdit(Q(campos.direccion), this);
      edDireccion->setMinimumWidth(cotizador::nucleo::presentacion::kAnchoMinimoDireccion);
      // Its button shares the row, and comes next in the focus's order.
      btProbar = new QPushButton(this);
      btProbar->setAutoDefault(false);  // Enter in the fields still means Aceptar
      break;
    case Control::Probar:
      // The address row may have made the button already. A second one would replace the pointer
      // and leave the first in its row, connected to nothing.
      if (!btProbar) {
        btProbar = new QPushButton(this);
        btProbar->setAutoDefault(false);
      }
      break;
    case Control::Prueba:
      lbPrueba = new QLabel(this);
      lbPrueba->setWordWrap(true);
      lbPrueba->setTextFormat(Qt::PlainText);
      // Lets the user select the result and copy it.
      lbPrueba->setTextInteractionFlags(Qt::TextSelectableByMouse);
      break;
    case Control::Entorno:
      lbEntorno = new QLabel(this);
      lbEntorno->setWordWrap(true);
      lbEntorno->setTextFormat(Qt::PlainText);
      break;
    case Control::Periodo:
      // Read by its name, as the model gives it, rather than by the value on show.
      cbPeriodo = new TListaNombrada(this);
      for (int m : cotizador::nucleo::kMinutosRefresco) {
        cbPeriodo->addItem(Q(cotizador::nucleo::presentacion::TextoPeriodo(m)), m);
        // The entry just added is the last, so its index is count() - 1: a match on the third
        // entry selects index 2. When none matches, Qt leaves the first one selected.
        if (m == campos.minutos) cbPeriodo->setCurrentIndex(cbPeriodo->count() - 1);
      }
      break;
    case Control::Avisos:
      chkAvisos = caja(campos.avisos);
      break;
    case Control::Umbral:
      // Text fields, not a spin box: a spin box reads the number in the language the
      // program runs in, where "1,5" may be fifteen.
      edUmbral = new QLineEdit(Q(campos.umbral), this);
      break;
    case Control::Niveles:
      edNiveles = new QLineEdit(Q(campos.niveles), this);
      break;
    case Control::InicioSesion:
      chkInicioSesion = caja(campos.inicioSesion);
      break;
    case Control::SeguirEnBandeja:
      chkSeguirEnBandeja = caja(campos.seguirEnBandeja);
      break;
    case Control::AjustarRegional:
      chkAjustarRegional = caja(campos.ajustarRegional);
      break;
  }
  return Widget(control);
}

// The signals are connected before the first filling, which mostrandoOtras_ covers. MostrarOtras
// has to come last because it touches every widget made here.
QGroupBox* TPreferencias::CrearOtras() {
  grOtras = new QGroupBox(Q(TextosEdicionCotizaciones::kTitulo), this);
  lsOtras = new QListWidget(grOtras);
  lsOtras->setObjectName(QStringLiteral("lsOtras"));
  lsOtras->setAccessibleName(Q(TextosEdicionCotizaciones::kNombreLista));
  lsOtras->setAccessibleDescription(Q(TextosEdicionCotizaciones::kDescripcionLista));
  lsOtras->setToolTip(Q(TextosEdicionCotizaciones::kDescripcionLista));
  // A few rows: the list scrolls beyond them.
  lsOtras->setFixedHeight(lsOtras->fontMetrics().height() * 4 + 8);
  auto* botones = new QVBoxLayout;
  // Holds the addresses of the members, so that one loop can make each button, store it and tie it
  // to its action.
  const std::pair<QPushButton**, BotonCotizaciones> cuales[] = {
      {&btAgregarOtra, BotonCotizaciones::Agregar},
      {&btQuitarOtra, BotonCotizaciones::Quitar},
      {&btSubirOtra, BotonCotizaciones::Subir},
      {&btBajarOtra, BotonCotizaciones::Bajar}};
  for (const auto& [boton, cual] : cuales) {
    const std::u16string_view texto =
        cual == BotonCotizaciones::Agregar  ? TextosEdicionCotizaciones::kAgregar
        : cual == BotonCotizaciones::Quitar ? TextosEdicionCotizaciones::kQuitar
        : cual == BotonCotizaciones::Subir  ? TextosEdicionCotizaciones::kSubir
                                            : TextosEdicionCotizaciones::kBajar;
    *boton = new QPushButton(Q(texto), grOtras);
    // Enter in a field accepts the dialog; these buttons never take it.
    (*boton)->setAutoDefault(false);
    botones->addWidget(*boton);
    // cual is captured by value: the table it comes from is gone by the time a button is pressed.
    connect(*boton, &QPushButton::clicked, this, [this, cual] {
      modelo_.otras.Pulsar(cual);
      MostrarOtras();
      // MostrarOtras goes first because it enables the name field when a quote is chosen, and a
      // disabled field cannot take the focus.
      if (cual == BotonCotizaciones::Agregar) edNombreOtra->setFocus();
    });
  }
  botones->addStretch();
  edNombreOtra = new QLineEdit(grOtras);
  edNombreOtra->setObjectName(QStringLiteral("edNombreOtra"));
  edNombreOtra->setPlaceholderText(Q(TextosEdicionCotizaciones::kIndicacionNombre));
  edNombreOtra->setMaxLength(60);
  edDireccionOtra = new QLineEdit(grOtras);
  edDireccionOtra->setObjectName(QStringLiteral("edDireccionOtra"));
  edDireccionOtra->setPlaceholderText(Q(TextosEdicionCotizaciones::kIndicacionDireccion));
  chkAvisarOtra = new QCheckBox(Q(TextosEdicionCotizaciones::kAvisar), grOtras);
  auto* campos = new QFormLayout;
  campos->addRow(Q(TextosEdicionCotizaciones::kNombre), edNombreOtra);
  campos->addRow(Q(TextosEdicionCotizaciones::kDireccion), edDireccionOtra);
  campos->addRow(chkAvisarOtra);
  edNombreOtra->setAccessibleName(Q(TextosEdicionCotizaciones::kNombreAccesible));
  edDireccionOtra->setAccessibleName(Q(TextosEdicionCotizaciones::kDireccionAccesible));
  auto* arriba = new QHBoxLayout;
  arriba->addWidget(lsOtras, 1);
  arriba->addLayout(botones);
  auto* capas = new QVBoxLayout(grOtras);
  capas->addLayout(arriba);
  capas->addLayout(campos);

  connect(lsOtras, &QListWidget::currentRowChanged, this, [this](int fila) {
    if (mostrandoOtras_) return;
    // Qt says -1 for no current row, which the model takes as no choice; row 2 chooses the third
    // quote.
    modelo_.otras.Elegir(fila < 0 ? std::nullopt : std::optional<size_t>(fila));
    MostrarOtras();
  });
  // Wraps a setter as a slot that does nothing while the fields are being filled. After an edit it
  // rewrites only the chosen row's text: calling MostrarOtras would set the field again and throw
  // the cursor to its end in the middle of typing.
  auto editar = [this](auto fijar) {
    return [this, fijar](const auto& valor) {
      if (mostrandoOtras_) return;
      fijar(valor);
      if (const auto i = modelo_.otras.Elegida())
        lsOtras->item(static_cast<int>(*i))->setText(Q(modelo_.otras.TextoFila(*i)));
    };
  };
  connect(edNombreOtra, &QLineEdit::textChanged, this,
          editar([this](const QString& t) { modelo_.otras.FijarNombre(t.toStdU16String()); }));
  connect(edDireccionOtra, &QLineEdit::textChanged, this,
          editar([this](const QString& t) { modelo_.otras.FijarDireccion(t.toStdU16String()); }));
  connect(chkAvisarOtra, &QCheckBox::toggled, this,
          editar([this](bool si) { modelo_.otras.FijarAvisar(si); }));
  MostrarOtras();
  return grOtras;
}

// Redraws list, buttons and fields from the model. The setters below send the same signals as the
// user's edits, so without the flag filling the name field would write back through FijarNombre. A
// return added midway must lower the flag, or later edits would be lost.
void TPreferencias::MostrarOtras() {
  mostrandoOtras_ = true;
  const auto& e = modelo_.otras;
  lsOtras->clear();
  for (size_t i = 0; i < e.Lista().size(); ++i) lsOtras->addItem(Q(e.TextoFila(i)));
  if (e.Lista().empty()) {
    auto* nada = new QListWidgetItem(Q(TextosEdicionCotizaciones::kSinCotizaciones), lsOtras);
    // Without flags the row cannot be chosen; it stands for no quote, and choosing it would pass
    // index 0 of an empty list to the model.
    nada->setFlags(Qt::NoItemFlags);
  }
  const auto elegida = e.Elegida();
  lsOtras->setCurrentRow(elegida ? static_cast<int>(*elegida) : -1);
  btAgregarOtra->setEnabled(e.Puede(BotonCotizaciones::Agregar));
  btQuitarOtra->setEnabled(e.Puede(BotonCotizaciones::Quitar));
  btSubirOtra->setEnabled(e.Puede(BotonCotizaciones::Subir));
  btBajarOtra->setEnabled(e.Puede(BotonCotizaciones::Bajar));
  // What the fields show when nothing is chosen: a default quote's values, rather than those of
  // the last one chosen.
  const cotizador::nucleo::OtraCotizacion vacia;
  const auto& c = elegida ? e.Lista()[*elegida] : vacia;
  edNombreOtra->setText(Q(c.nombre));
  edDireccionOtra->setText(Q(c.direccion));
  chkAvisarOtra->setChecked(c.avisar);
  for (QWidget* w : std::initializer_list<QWidget*>{edNombreOtra, edDireccionOtra, chkAvisarOtra})
    w->setEnabled(elegida.has_value());
  mostrandoOtras_ = false;
}

// Also gives nullptr for a control whose widget has not been made yet. Callers use the result
// without a test, so they may ask only for controls the model lists as rows.
QWidget* TPreferencias::Widget(Control control) const {
  switch (control) {
    case Control::Direccion:
      return edDireccion;
    case Control::Entorno:
      return lbEntorno;
    case Control::Periodo:
      return cbPeriodo;
    case Control::Avisos:
      return chkAvisos;
    case Control::Umbral:
      return edUmbral;
    case Control::Niveles:
      return edNiveles;
    case Control::InicioSesion:
      return chkInicioSesion;
    case Control::SeguirEnBandeja:
      return chkSeguirEnBandeja;
    case Control::AjustarRegional:
      return chkAjustarRegional;
    case Control::Probar:
      return btProbar;
    case Control::Prueba:
      return lbPrueba;
  }
  return nullptr;
}

void TPreferencias::MostrarPrueba() {
  const auto prueba = modelo_.Prueba();
  btProbar->setEnabled(modelo_.Activo(Control::Probar));
  // isVisible is false as well while the dialog itself is not on screen; a note set then is
  // measured by showEvent.
  const bool antes = lbPrueba->isVisible();
  lbPrueba->setText(Q(prueba.texto));
  // A failure borrows the error label's style, so both have the same colour; an empty sheet
  // returns the note to the normal one.
  lbPrueba->setStyleSheet(prueba.fallo ? lbError->styleSheet() : QString());
  lbPrueba->setVisible(!prueba.texto.empty());
  // True when the note was on show or is now: a new text may wrap to more lines even if the note
  // was already there.
  if (antes != lbPrueba->isVisible() || lbPrueba->isVisible()) Crecer();
}

void TPreferencias::Crecer() {
  // The wrapped notes need more height the narrower the dialog is, which a window's
  // least size does not follow: without this, a note that appears squeezes every row.
  layout()->activate();
  // Only ever grows, and keeps the width: needing 320 at a height of 280 it becomes 320, needing
  // 200 it stays at 280. A height the user has enlarged is therefore kept.
  const int alto = layout()->totalHeightForWidth(width());
  if (alto > height()) resize(width(), alto);
}

// Measured at each showing, when the dialog has the width it will be seen at.
void TPreferencias::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Crecer();
}

// Closes only when the model reports no error. Otherwise the message is shown, room is made for it
// and the focus goes to the field at fault, if the model names one.
void TPreferencias::accept() {
  const auto error = modelo_.Aceptar();
  if (!error) {
    QDialog::accept();
    return;
  }
  lbError->setText(Q(error->texto));
  lbError->show();
  Crecer();
  if (error->campo) Widget(*error->campo)->setFocus();
  if (error->cotizacion) {
    // Chosen in the model directly, so the list has to be redrawn by hand. That must precede the
    // focus: with no quote chosen the fields are disabled and would refuse it.
    modelo_.otras.Elegir(error->cotizacion->indice);
    MostrarOtras();
    (error->cotizacion->campo == CampoCotizacion::Nombre ? edNombreOtra : edDireccionOtra)
        ->setFocus();
  }
}
