/*
 * Fills a dialog from the application store and the desktop's session start entry, and writes both
 * back when the user accepts. The constructor reads the current values and disables what this
 * desktop cannot offer. Accepting checks the three text fields in turn, then writes the store,
 * then the session entry, and only then closes; a failure at any step shows its message inside the
 * dialog and leaves it open. The store is held by reference, so it must outlive the dialog.
 */
#include "cotizador/Preferencias.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "plataforma/almacen_registro.h"
#include "plataforma/archivos.h"

using nucleo::AjustesAviso;
using nucleo::DireccionDelEntorno;
using nucleo::DireccionGuardada;
using nucleo::GuardarAjustesAviso;
using nucleo::GuardarDireccion;
using nucleo::GuardarMinutosRefresco;
using nucleo::GuardarSeguirEnBandeja;
using nucleo::LeerAjustesAviso;
using nucleo::LeerMinutosRefresco;
using nucleo::LeerSeguirEnBandeja;
using nucleo::NivelesDesdeTexto;
using nucleo::TextoNiveles;
using nucleo::TextoUmbral;
using nucleo::UmbralDesdeTexto;

namespace {

// Only addresses the page fetch can follow: http or https with a host.
bool DireccionValida(const QString& texto) {
  // A bare host such as "ejemplo.com" parses as a relative path with no scheme and is refused, as
  // is an http address whose host is empty.
  const QUrl url(texto, QUrl::StrictMode);
  const QString esquema = url.scheme().toLower();
  return url.isValid() && (esquema == QLatin1String("https") || esquema == QLatin1String("http")) &&
         !url.host().isEmpty();
}

}  // namespace

std::optional<plataforma::ProgramaInicio> InicioDeCambiolo() {
  // Without a value here the dialog shows the session start option disabled and leaves the
  // desktop's entry alone.
  if (!plataforma::InicioSesionDisponible()) return std::nullopt;
  // The installed entry's id (recursos/linux/cambiolo.desktop), so that desktops take
  // the autostart entry for the same program.
  return plataforma::ProgramaInicio{u"cambiolo", u"Cambiolo",
                                    u"Cotización del dólar: compra y venta",
                                    plataforma::RutaPrograma()};
}

TPreferencias::TPreferencias(plataforma::AlmacenRegistro& almacen, QWidget* parent,
                             OpcionesPreferencias opciones)
    : QDialog(parent), almacen_(almacen), opciones_(std::move(opciones)) {
  setWindowTitle(QStringLiteral("Preferencias"));
  setObjectName(QStringLiteral("Preferencias"));
  const AjustesAviso ajustes = LeerAjustesAviso(almacen_);

  // Shows the stored address, not the one in force: while the environment variable is set the two
  // can differ, and the note below says so.
  edDireccion = new QLineEdit(QString::fromStdU16String(DireccionGuardada(almacen_)), this);
  edDireccion->setPlaceholderText(QStringLiteral("la de fábrica"));
  edDireccion->setMinimumWidth(320);
  lbEntorno = new QLabel(this);
  lbEntorno->setWordWrap(true);
  if (const auto url = DireccionDelEntorno()) {
    lbEntorno->setText(QStringLiteral("Mientras CAMBIOLO_URL esté definida se usa %1.")
                           .arg(QString::fromStdU16String(*url)));
    // The address comes from outside the program, so it is shown letter for letter instead of
    // being taken for markup.
    lbEntorno->setTextFormat(Qt::PlainText);
  } else {
    lbEntorno->hide();
  }

  chkAvisos =
      new QCheckBox(QStringLiteral("Avisar en el escritorio cuando cambie un precio"), this);
  chkAvisos->setChecked(ajustes.activo);
  // A text field, not a spin box: a spin box reads the number in the language the
  // program runs in, where "1,5" may be fifteen. The alerts write a decimal comma, so
  // the field shows one and takes a comma or a point alike.
  edUmbral = new QLineEdit(QString::fromStdU16String(TextoUmbral(ajustes.umbralDecimas)), this);
  edUmbral->setPlaceholderText(QStringLiteral("cualquier cambio"));
  edNiveles = new QLineEdit(QString::fromStdU16String(TextoNiveles(ajustes.niveles)), this);
  edNiveles->setPlaceholderText(QStringLiteral("por ejemplo 1000;1100"));
  for (QWidget* w : {edUmbral, edNiveles}) {
    // `toggled` fires only on a change, so the starting state is set by hand before the connection
    // takes over.
    w->setEnabled(ajustes.activo);
    connect(chkAvisos, &QCheckBox::toggled, w, &QWidget::setEnabled);
  }

  cbPeriodo = new QComboBox(this);
  const int minutos = LeerMinutosRefresco(almacen_);
  // Each entry carries its minutes as item data, which is what accept() stores; the visible text
  // is never parsed back. A stored value that matches no entry leaves the first one selected.
  for (int m : nucleo::kMinutosRefresco) {
    cbPeriodo->addItem(m == 1 ? QStringLiteral("1 minuto") : QStringLiteral("%1 minutos").arg(m),
                       m);
    // The entry just added is the last one, hence count() - 1.
    if (m == minutos) cbPeriodo->setCurrentIndex(cbPeriodo->count() - 1);
  }

  chkInicioSesion = new QCheckBox(QStringLiteral("Iniciar con la sesión"), this);
  if (opciones_.inicio) {
    // Read from the desktop's own entry, not from the store, so a change made outside the program
    // shows here.
    chkInicioSesion->setChecked(plataforma::IniciaConSesion(*opciones_.inicio));
  } else {
    chkInicioSesion->setEnabled(false);
    chkInicioSesion->setText(QStringLiteral("Iniciar con la sesión (no disponible aquí)"));
  }
  chkSeguirEnBandeja = new QCheckBox(QStringLiteral("Al cerrar, seguir en la bandeja"), this);
  chkSeguirEnBandeja->setChecked(LeerSeguirEnBandeja(almacen_));
  if (!opciones_.hayBandeja) {
    // Kept as stored, for a desktop with a tray; here closing ends the program.
    chkSeguirEnBandeja->setEnabled(false);
    chkSeguirEnBandeja->setText(
        QStringLiteral("Al cerrar, seguir en la bandeja (este escritorio no tiene bandeja)"));
  }

  lbError = new QLabel(this);
  // Dark red on a light theme, light red on a dark one: readable on either.
  const bool temaOscuro = palette().color(QPalette::Window).lightness() < 128;
  lbError->setStyleSheet(temaOscuro ? QStringLiteral("color: #ff8a80;")
                                    : QStringLiteral("color: #b00000;"));
  lbError->setWordWrap(true);
  // Error texts can include an exception's message, which must not be read as markup.
  lbError->setTextFormat(Qt::PlainText);
  lbError->hide();

  auto* formulario = new QFormLayout;
  formulario->addRow(QStringLiteral("Página de la cotización:"), edDireccion);
  formulario->addRow(QString(), lbEntorno);
  formulario->addRow(QStringLiteral("Actualizar cada:"), cbPeriodo);
  formulario->addRow(chkAvisos);
  formulario->addRow(QStringLiteral("Solo si se mueve al menos (%):"), edUmbral);
  formulario->addRow(QStringLiteral("o si cruza los precios:"), edNiveles);
  formulario->addRow(chkInicioSesion);
  formulario->addRow(chkSeguirEnBandeja);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
  botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  // The Ok button goes through the checks in accept() below; Cancel closes the dialog without
  // writing anything.
  connect(botones, &QDialogButtonBox::accepted, this, &TPreferencias::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &TPreferencias::reject);
  auto* todo = new QVBoxLayout(this);
  todo->addLayout(formulario);
  todo->addWidget(lbError);
  todo->addWidget(botones);

  // The fields' own names, as their labels in the form say them.
  botones->setAccessibleName(QStringLiteral("Aceptar o cancelar"));
  edDireccion->setAccessibleName(QStringLiteral("Página de la cotización"));
  edDireccion->setAccessibleDescription(QStringLiteral("Vacía: la dirección de fábrica"));
  edUmbral->setAccessibleName(QStringLiteral("Movimiento mínimo en porcentaje"));
  edUmbral->setAccessibleDescription(QStringLiteral("Vacío o 0: cualquier cambio avisa"));
  edNiveles->setAccessibleName(QStringLiteral("Precios cuyo cruce avisa"));
  edNiveles->setAccessibleDescription(QStringLiteral("Números enteros separados por punto y coma"));
  cbPeriodo->setAccessibleName(QStringLiteral("Minutos entre actualizaciones"));
  if (opciones_.inicio)
    chkInicioSesion->setToolTip(
        QString::fromStdU16String(plataforma::UbicacionInicioSesion(*opciones_.inicio)));
}

void TPreferencias::Crecer() {
  // The wrapped notes need more height the narrower the dialog is, which a window's
  // least size does not follow: without this, a note that appears squeezes every row.
  layout()->activate();
  // Asks for the height at the present width, since wrapped labels get taller as the dialog
  // narrows. The dialog only grows: a height the user has enlarged is kept.
  const int alto = layout()->totalHeightForWidth(width());
  if (alto > height()) resize(width(), alto);
}

// The note about the environment variable may already be visible at the first show, so the height
// is adjusted here as well as when an error appears.
void TPreferencias::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Crecer();
}

// All three text fields are checked before the first write, so a mistyped one leaves the store
// untouched. The two alert fields are checked and stored even while alerts are switched off, so
// their values are there when alerts are turned on again.
void TPreferencias::accept() {
  auto fallo = [this](const QString& texto) {
    lbError->setText(texto);
    // The label must be visible before Crecer() measures, because a hidden widget takes no room in
    // the layout.
    lbError->show();
    Crecer();
  };
  // Surrounding blanks from a paste are dropped. An empty address skips the check and is stored as
  // empty, which the field presents as the factory address.
  const QString direccion = edDireccion->text().trimmed();
  if (!direccion.isEmpty() && !DireccionValida(direccion)) {
    fallo(QStringLiteral("La dirección debe empezar con https:// (o http://) y nombrar un sitio."));
    edDireccion->setFocus();
    return;
  }
  const auto umbral = UmbralDesdeTexto(edUmbral->text().toStdU16String());
  // Tests whether the text could be read, not the number: a threshold of 0 is a value and passes.
  if (!umbral) {
    fallo(QStringLiteral(
        "El movimiento mínimo es un porcentaje de 0 a 100, con coma o punto decimal (por "
        "ejemplo 1,5)."));
    edUmbral->setFocus();
    return;
  }
  const auto niveles = NivelesDesdeTexto(edNiveles->text().toStdU16String());
  // As above, an empty list of prices would still be a value; only unreadable text stops here.
  if (!niveles) {
    fallo(QStringLiteral("Los precios se escriben como números enteros separados por ';'."));
    edNiveles->setFocus();
    return;
  }
  AjustesAviso ajustes;
  ajustes.activo = chkAvisos->isChecked();
  ajustes.umbralDecimas = *umbral;
  ajustes.niveles = *niveles;
  try {
    GuardarDireccion(almacen_, direccion.toStdU16String());
    GuardarAjustesAviso(almacen_, ajustes);
    GuardarMinutosRefresco(almacen_, cbPeriodo->currentData().toInt());
    // The box is disabled exactly when there is no tray. Skipping it then keeps the stored choice
    // for a desktop that has one.
    if (chkSeguirEnBandeja->isEnabled())
      GuardarSeguirEnBandeja(almacen_, chkSeguirEnBandeja->isChecked());
  } catch (const std::exception& e) {
    fallo(QStringLiteral("No se pudieron guardar las preferencias: %1")
              .arg(QString::fromUtf8(e.what())));
    return;
  }
  // Only a change touches the entry: one the user edited by hand stays as it is.
  if (opciones_.inicio &&
      chkInicioSesion->isChecked() != plataforma::IniciaConSesion(*opciones_.inicio)) {
    // Handled apart from the store so that the message names what failed. By this point the other
    // preferences are already written, and the dialog stays open for another try.
    try {
      plataforma::FijarInicioConSesion(*opciones_.inicio, chkInicioSesion->isChecked());
    } catch (const std::exception& e) {
      fallo(QStringLiteral("No se pudo cambiar el inicio con la sesión: %1")
                .arg(QString::fromUtf8(e.what())));
      return;
    }
  }
  // The base class closes the dialog with the Accepted result; each failure above returns before
  // reaching it.
  QDialog::accept();
}
