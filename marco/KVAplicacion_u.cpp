/*
 * Creates one message dialog for each of the six looks, handing it the module as owner; the
 * destructor itself deletes none of them.
 */
#include "KVAplicacion_u.h"

#include "KVDialogo.h"

TKVAplicacion::TKVAplicacion(QObject* owner) : QObject(owner) {
  dlgSiNo = new TKVDialogo(EstiloDialogo::DlgSiNo, this);
  dlgOk = new TKVDialogo(EstiloDialogo::DlgOk, this);
  dlgErrorOk = new TKVDialogo(EstiloDialogo::DlgErrorOk, this);
  dlgErrorSiNo = new TKVDialogo(EstiloDialogo::DlgErrorSiNo, this);
  dlg = new TKVDialogo(EstiloDialogo::Dlg, this);
  dlgError = new TKVDialogo(EstiloDialogo::DlgError, this);
}

TKVAplicacion::~TKVAplicacion() = default;
