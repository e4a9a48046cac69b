// The styled modal message dialogs of the application module on Win32: a caption band
// with a picture, the message on a gradient body and a row of buttons with their own
// colours and pictures. Only a button closes one: Escape and close requests do not,
// since none of the buttons carries a cancel result.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "marco/nucleo/AparienciaDialogos.h"

namespace marco::win {

// The looks, buttons and answers are the core's table; this window only draws them.
using marco::nucleo::BotonDialogo;
using marco::nucleo::EstiloDialogo;
using marco::nucleo::kResultadoNo;
using marco::nucleo::kResultadoOk;
using marco::nucleo::kResultadoSi;

// The message as shown: the dialog takes a little markup. "<br>" and the end of a
// paragraph break the line, other tags are left out, and &amp; &lt; &gt; &quot;
// &#39; and &nbsp; read as their characters.
std::u16string TextoDeMarcado(std::u16string_view marcado);

class TKVDialogoWin {
 public:
  // The look and the stored buttons of the style.
  explicit TKVDialogoWin(EstiloDialogo estilo);

  EstiloDialogo Estilo() const { return estilo_; }
  const std::u16string& Titulo() const { return titulo_; }
  void FijarTitulo(std::u16string s) { titulo_ = std::move(s); }
  const std::u16string& Mensaje() const { return mensaje_; }
  void FijarMensaje(std::u16string s) { mensaje_ = std::move(s); }

  const std::vector<BotonDialogo>& Botones() const { return botones_; }
  void LimpiarBotones();
  // A new button at the end: the default look (no picture), result 1, identifier 0.
  BotonDialogo& AgregarBoton(std::u16string titulo);

  // Shows the dialog modally, centred over `sobre` (on the screen when null), and
  // waits for a button; the windows of the thread keep their timers and messages
  // meanwhile, and `sobre` takes no input. Gives the pressed button's result and records
  // its identifier; 0 when the thread's loop was told to quit first. A dialog without
  // buttons gets one "Ok" (identifier 1, result 1), so that it can always be answered.
  int Ejecutar(HWND sobre);
  int IdentificadorPulsado() const { return identificadorPulsado_; }

  // The window class of the dialogs, to find one on the screen.
  static constexpr const wchar_t* kClase = L"CambioloDialogo";

 private:
  EstiloDialogo estilo_;
  std::u16string titulo_, mensaje_;
  std::vector<BotonDialogo> botones_;
  size_t predeterminado_ = 0;  // the button holding the focus when the dialog opens
  int identificadorPulsado_ = 0;
};

// The module's six dialogs and the operations that ask or tell through them.
class TDialogosWin {
 public:
  // The window the dialogs centre on (the main window); none: the screen.
  void FijarVentanaPrincipal(HWND ventana) { principal_ = ventana; }

  // Buttons rebuilt from the captions, identifiers from 1; gives the pressed one's.
  int msg(std::u16string sTitulo, std::u16string sHTMLMensaje,
          const std::vector<std::u16string>& botones);
  int msgError(std::u16string sTitulo, std::u16string sHTMLMensaje,
               const std::vector<std::u16string>& botones);
  void msgOk(std::u16string sTitulo, std::u16string sHTMLMensaje);
  void msgErrorOk(std::u16string sTitulo, std::u16string sHTMLMensaje);
  bool msgSiNo(std::u16string sTitulo, std::u16string sHTMLMensaje);
  bool msgErrorSiNo(std::u16string sTitulo, std::u16string sHTMLMensaje);

  TKVDialogoWin dlgSiNo{EstiloDialogo::DlgSiNo};
  TKVDialogoWin dlgOk{EstiloDialogo::DlgOk};
  TKVDialogoWin dlgErrorOk{EstiloDialogo::DlgErrorOk};
  TKVDialogoWin dlgErrorSiNo{EstiloDialogo::DlgErrorSiNo};
  TKVDialogoWin dlg{EstiloDialogo::Dlg};
  TKVDialogoWin dlgError{EstiloDialogo::DlgError};

 private:
  int Preguntar(TKVDialogoWin& d, std::u16string titulo, std::u16string mensaje,
                const std::vector<std::u16string>* botones);
  HWND principal_ = nullptr;
};

}  // namespace marco::win
