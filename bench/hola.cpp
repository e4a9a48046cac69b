// The peer of the program's start: a Qt Widgets window with two labels and nothing
// else, for medir_costo.sh to time and weigh beside the program.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget ventana;
  ventana.setWindowTitle(QStringLiteral("Hola"));
  auto* caja = new QVBoxLayout(&ventana);
  caja->addWidget(new QLabel(QStringLiteral("COMPRA $1020")));
  caja->addWidget(new QLabel(QStringLiteral("VENTA $1060")));
  ventana.show();
  return app.exec();
}
