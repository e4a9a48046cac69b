#include <QApplication>

#include "Main_u.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TMain w;
  w.show();
  return app.exec();
}
