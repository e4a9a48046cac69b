// The program's application module.
#pragma once

#include "marco/qt/KVAplicacion_u.h"

class TAplicacion : public TKVAplicacion {
  Q_OBJECT
 public:
  // Named "Aplicacion", with the program's name "Cambiolo".
  explicit TAplicacion(QObject* owner = nullptr);
};

// The one instance, made by the program's entry before the main window.
extern TAplicacion* Aplicacion;
