// The journal box on Win32: a read-only view over the journal's row index that wraps and
// draws only the pieces in sight, so that the whole journal, ten million lines or one line
// of a million characters, can be scrolled through (an EDIT control lays out and holds all
// its text, so it could only ever hold the journal's end). Its lines are selected whole
// with the mouse, copied and selected all as on Linux; the keyboard scrolls it; a screen
// reader reads it as one read-only text.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cotizador/nucleo/presentacion/IndiceDiario.h"
#include "win32/Ventana.h"

namespace cotizador::nucleo {
class Diario;
}

class TVistaDiarioWin : public win32::Ventana {
 public:
  TVistaDiarioWin() = default;
  ~TVistaDiarioWin() override;

  void Crear(HWND padre);
  void Mover(const RECT& r);
  // The font of its text (WM_SETFONT does the same).
  void FijarFuente(HFONT fuente);

  // Shows the journal afresh (loaded or replaced), with its newest line in view. The
  // journal must outlive the box or be shown anew first.
  void Mostrar(const cotizador::nucleo::Diario& diario);
  // Lines were added at the end of the journal; the newest comes into view.
  void Agregado(const cotizador::nucleo::Diario& diario);

  bool HaySeleccion() const { return indice_.HaySeleccion(); }
  // The whole lines selected, each break CR LF as Windows' clipboard takes text; empty
  // when none.
  std::u16string TextoSeleccionado() const;
  // Puts the selection on the clipboard; nothing when there is none.
  void Copiar();
  void SeleccionarTodo();
  // The whole journal's text with CR LF breaks: what a screen reader reads as the box's
  // value, decoded once per change.
  const std::u16string& TextoAccesible() const;

  // ---- Where it stands (for tests) ----
  // The row the first row in sight is, counting from the journal's first known.
  size_t PrimeraFilaVisible() const { return primera_; }
  size_t FilasTotales() const { return indice_.Filas(); }
  size_t FilasEnVista() const;
  int AltoFila() const { return alto_; }
  bool AlFinal() const { return primera_ == indice_.UltimaPosicion(FilasEnVista()); }
  // The line shown at `y` in the client area; none while nothing is shown.
  std::optional<size_t> LineaEn(int y) const;
  std::u16string TextoLinea(size_t linea) const { return indice_.TextoLinea(linea); }

 protected:
  LRESULT Procesar(UINT mensaje, WPARAM w, LPARAM l) override;

 private:
  // A piece wrapped at the box's width: its text and where each of its rows starts.
  struct Distribucion {
    std::u16string texto;
    std::vector<size_t> filas;
  };

  const Distribucion& Distribuir(size_t tramo);
  void Pintar(HDC hdc, const RECT& cliente) override;
  int Margen() const;
  // The width rows are wrapped at, in pixels.
  int AnchoUtil() const;
  void SeguirAncho();
  void OlvidarDistribuciones();
  void ActualizarRango();
  void IrAlFinal();
  // Scrolls so that `fila` is the first row in sight, within what can be scrolled to.
  void Desplazar(long long fila);
  // Reads more lines before those known (all of them, or as many again), the rows in
  // sight staying in sight; gives how many rows came before them.
  size_t ConocerMas(bool todas);
  // At the top of what it has read, the box reads further back: all of it when sent to
  // the top (Home, the bar's top, the thumb dragged there), as many lines again when
  // scrolled there step by step.
  void AlLlegarArriba(bool todas);
  void Desplazamiento(int pedido);
  void Tecla(WPARAM tecla);
  void CambioDeTexto();
  LRESULT ObjetoAccesible(WPARAM w, LPARAM l);

  cotizador::nucleo::presentacion::IndiceDiario indice_;
  std::unordered_map<size_t, Distribucion> distribuciones_;
  HFONT fuente_ = nullptr;
  int alto_ = 1;        // a row's height, the font's
  int ancho_ = 0;       // the width the rows were wrapped at
  size_t primera_ = 0;  // the first row in sight
  size_t maximo_ = 0;   // the last place it could be, as the scroll bar was last set
  int ruedaPendiente_ = 0;

  mutable std::u16string textoAccesible_;
  mutable bool textoAccesibleAlDia_ = false;
  // What screen readers hold of the box; told when the box goes.
  class Accesible;
  Accesible* accesible_ = nullptr;
};
