// The styled modal message dialog component of the application module: a caption
// band with a picture, a rich-text message on a gradient body and a row of buttons.
#pragma once

#include <QObject>
#include <QString>

// The six looks the module's dialogs are stored with.
enum class EstiloDialogo { Dlg, DlgError, DlgOk, DlgErrorOk, DlgSiNo, DlgErrorSiNo };

class TKVDialogo : public QObject {
  Q_OBJECT
 public:
  TKVDialogo(EstiloDialogo estilo, QObject* owner);
};
