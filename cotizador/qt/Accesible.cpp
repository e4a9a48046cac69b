#include "cotizador/qt/Accesible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QVariant>

#include "cotizador/qt/VistaDiario.h"

namespace {

constexpr char kPropiedadNombre[] = "cambiolo_nombreValor";

// A read-only text for the text interface: no caret, no selection to set, no geometry
// per character (the views draw their own text).
class TextoSoloLectura : public QAccessibleTextInterface {
 public:
  virtual QString Texto() const = 0;

  QString text(int desde, int hasta) const override {
    const QString t = Texto();
    desde = std::clamp(desde, 0, static_cast<int>(t.size()));
    hasta = hasta < 0 ? static_cast<int>(t.size())
                      : std::clamp(hasta, desde, static_cast<int>(t.size()));
    return t.mid(desde, hasta - desde);
  }
  int characterCount() const override { return static_cast<int>(Texto().size()); }
  // A line is what lies between two line feeds: the journal's line, whole.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType tipo, int* inicio,
                       int* fin) const override {
    if (tipo != QAccessible::LineBoundary)
      return QAccessibleTextInterface::textAtOffset(offset, tipo, inicio, fin);
    const QString t = Texto();
    offset = std::clamp(offset, 0, static_cast<int>(t.size()));
    const qsizetype antes = offset == 0 ? -1 : t.lastIndexOf(QLatin1Char('\n'), offset - 1);
    const qsizetype despues = t.indexOf(QLatin1Char('\n'), offset);
    *inicio = static_cast<int>(antes + 1);
    *fin = static_cast<int>(despues < 0 ? t.size() : despues + 1);
    return t.mid(*inicio, *fin - *inicio);
  }
  void selection(int, int* inicio, int* fin) const override { *inicio = *fin = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* inicio, int* fin) const override {
    *inicio = 0;
    *fin = characterCount();
    return {};
  }
};

// A label with a value: named by what it shows, its text readable.
class AccesibleValor : public QAccessibleWidget, public TextoSoloLectura {
 public:
  explicit AccesibleValor(QLabel* etiqueta)
      : QAccessibleWidget(etiqueta, QAccessible::StaticText) {}

  QLabel* Etiqueta() const { return static_cast<QLabel*>(widget()); }
  QString Texto() const override { return Etiqueta()->text(); }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString nombre = Etiqueta()->property(kPropiedadNombre).toString();
    const QString valor = Texto();
    return valor.isEmpty() ? nombre : nombre + QStringLiteral(": ") + valor;
  }
  using TextoSoloLectura::text;
  void* interface_cast(QAccessible::InterfaceType tipo) override {
    if (tipo == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(tipo);
  }
};

// The journal box: one read-only text of all its lines, whatever is in sight.
class AccesibleDiario : public QAccessibleWidget, public TextoSoloLectura {
 public:
  explicit AccesibleDiario(TVistaDiario* vista)
      : QAccessibleWidget(vista, QAccessible::EditableText) {}

  TVistaDiario* Vista() const { return static_cast<TVistaDiario*>(widget()); }
  QString Texto() const override { return Vista()->TextoAccesible(); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Texto();
    return QAccessibleWidget::text(t);
  }
  using TextoSoloLectura::text;
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    return s;
  }
  // The scroll bars are the view's business; what there is to read is the text.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void* interface_cast(QAccessible::InterfaceType tipo) override {
    if (tipo == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(tipo);
  }
};

// A drop-down list named by its name, its choice as its value, its open list as its
// child, opened by its action, as the toolkit's own list is but for the name.
class AccesibleLista : public QAccessibleWidget {
 public:
  explicit AccesibleLista(QComboBox* lista) : QAccessibleWidget(lista, QAccessible::ComboBox) {
    addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
  }

  QComboBox* Lista() const { return static_cast<QComboBox*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return Lista()->accessibleName();
    if (t == QAccessible::Value) return Lista()->currentText();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return Lista()->view() ? 1 : 0; }
  QAccessibleInterface* child(int i) const override {
    return i == 0 && Lista()->view() ? QAccessible::queryAccessibleInterface(Lista()->view())
                                     : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* hijo) const override {
    return hijo && Lista()->view() && hijo->object() == Lista()->view() ? 0 : -1;
  }
  QStringList actionNames() const override {
    QStringList nombres{showMenuAction(), pressAction()};
    nombres += QAccessibleWidget::actionNames();
    return nombres;
  }
  void doAction(const QString& accion) override {
    if (accion == showMenuAction() || accion == pressAction())
      Lista()->showPopup();
    else
      QAccessibleWidget::doAction(accion);
  }
};

QAccessibleInterface* Fabrica(const QString&, QObject* objeto) {
  // By its own class, which the toolkit's factory, asked first, does not know.
  if (auto* lista = qobject_cast<TListaNombrada*>(objeto)) return new AccesibleLista(lista);
  if (auto* vista = qobject_cast<TVistaDiario*>(objeto)) return new AccesibleDiario(vista);
  if (auto* etiqueta = qobject_cast<QLabel*>(objeto))
    if (etiqueta->property(kPropiedadNombre).isValid()) return new AccesibleValor(etiqueta);
  return nullptr;
}

}  // namespace

void InstalarAccesibilidad() {
  static const bool instalada = [] {
    QAccessible::installFactory(Fabrica);
    return true;
  }();
  (void)instalada;
}

void NombrarValor(QLabel* etiqueta, const QString& nombre) {
  InstalarAccesibilidad();
  etiqueta->setProperty(kPropiedadNombre, nombre);
}

TListaNombrada::TListaNombrada(QWidget* parent) : QComboBox(parent) {
  InstalarAccesibilidad();
}
