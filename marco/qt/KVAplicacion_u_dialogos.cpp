// The module's message operations over its six dialog components.
#include "marco/qt/KVAplicacion_u.h"
#include "marco/qt/KVDialogo.h"

namespace {

// Caption and message replace the last call's; the buttons are rebuilt from the
// captions with identifiers from 1. With no caption at all the component shows a
// single "Ok" with identifier 1, so such a call still returns 1 once it is answered.
template <typename Lista>
int Preguntar(TKVDialogo* d, const QString& sTitulo, const QString& sHTMLMensaje,
              const Lista& botones) {
  d->FijarTitulo(sTitulo);
  d->FijarMensaje(sHTMLMensaje);
  d->LimpiarBotones();
  int id = 0;
  for (const QString& titulo : botones) d->AgregarBoton(titulo).identificador = ++id;
  d->Ejecutar();
  return d->IdentificadorPulsado();
}

int Mostrar(TKVDialogo* d, const QString& sTitulo, const QString& sHTMLMensaje) {
  d->FijarTitulo(sTitulo);
  d->FijarMensaje(sHTMLMensaje);
  return d->Ejecutar();
}

}  // namespace

int TKVAplicacion::msg(const QString& sTitulo, const QString& sHTMLMensaje,
                       std::initializer_list<QString> botones) {
  return Preguntar(dlg, sTitulo, sHTMLMensaje, botones);
}

int TKVAplicacion::msg(const QString& sTitulo, const QString& sHTMLMensaje,
                       const QStringList& lst) {
  return Preguntar(dlg, sTitulo, sHTMLMensaje, lst);
}

int TKVAplicacion::msgError(const QString& sTitulo, const QString& sHTMLMensaje,
                            std::initializer_list<QString> botones) {
  return Preguntar(dlgError, sTitulo, sHTMLMensaje, botones);
}

int TKVAplicacion::msgError(const QString& sTitulo, const QString& sHTMLMensaje,
                            const QStringList& lst) {
  return Preguntar(dlgError, sTitulo, sHTMLMensaje, lst);
}

void TKVAplicacion::msgOk(const QString& sTitulo, const QString& sHTMLMensaje) {
  Mostrar(dlgOk, sTitulo, sHTMLMensaje);
}

void TKVAplicacion::msgErrorOk(const QString& sTitulo, const QString& sHTMLMensaje) {
  Mostrar(dlgErrorOk, sTitulo, sHTMLMensaje);
}

bool TKVAplicacion::msgSiNo(const QString& sTitulo, const QString& sHTMLMensaje) {
  return Mostrar(dlgSiNo, sTitulo, sHTMLMensaje) == kResultadoSi;
}

bool TKVAplicacion::msgErrorSiNo(const QString& sTitulo, const QString& sHTMLMensaje) {
  return Mostrar(dlgErrorSiNo, sTitulo, sHTMLMensaje) == kResultadoSi;
}
