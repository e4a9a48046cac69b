// The journal box's row index, for any front: the journal's lines read from its end back
// as far as the box is scrolled, long lines cut into pieces that a front lays out one at a
// time, the rows each piece took once laid out and their running sums, the lines the user
// selected, and the texts copied and read from them. A front lays out and draws the pieces
// in sight and says how many rows each took; so neither a journal of ten million lines nor
// one line of a million characters costs more to show than a short one.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cotizador::nucleo {
class Diario;
}

namespace cotizador::nucleo::presentacion {

// The margin around the journal's text, as a plain text box has it (96-DPI pixels).
inline constexpr int kMargenDiario = 4;

class IndiceDiario {
 public:
  // Characters laid out at once at most: a longer line is cut into pieces of this size,
  // each wrapped on its own, so that a paint never lays out a whole long line.
  static constexpr size_t kTramo = 1024;
  // Lines read from the journal's end when it is shown, and at least as many more each
  // time the box is scrolled to the top of what it has: many screens' worth.
  static constexpr size_t kLineasDeUnaVez = 1024;

  // A piece: the line it is part of, and which part (0: the line's start).
  struct Lugar {
    size_t linea = 0, parte = 0;
    bool operator==(const Lugar&) const = default;
  };
  // A row: the piece it is in, and which of the piece's rows.
  struct Ubicacion {
    size_t tramo = 0, fila = 0;
    bool operator==(const Ubicacion&) const = default;
  };

  // The journal afresh (loaded or replaced): its last lines read, no rows known, nothing
  // selected. The journal must outlive the index or be shown anew first.
  void Mostrar(const Diario& diario);
  // Lines were added at the end of the journal (another journal is shown afresh). The
  // line that was last may have changed, so its rows are no longer known.
  void Agregado(const Diario& diario);
  const Diario* Actual() const { return diario_; }

  // Reads lines before the earliest known: all of them, or at least as many again. Gives
  // how many pieces came: every piece known before is now that many further on, and as
  // each new piece counts as one row until laid out, a front keeps the rows in view by
  // moving that many rows down. What a front keeps by piece number must go.
  size_t ConocerMas(bool todas);
  // Whether the first line is known.
  bool Entero() const;
  // The lines known, counted from the earliest known (0).
  size_t Lineas() const;

  // ---- Pieces ----
  size_t Tramos() const;
  size_t PrimerTramo(size_t linea) const;
  Lugar LineaDeTramo(size_t tramo) const;
  // A piece's text, decoded; the pieces of a line, one after another, are the line.
  std::u16string TextoTramo(size_t tramo);
  std::u16string TextoLinea(size_t linea) const;

  // ---- Rows ----
  // What a front found when it laid a piece out (at least one row); true when the count
  // changed. A piece not laid out yet counts as one row.
  bool AnotarFilas(size_t tramo, size_t filas);
  // Rows counted at another width or with another font no longer hold.
  void OlvidarFilas();
  size_t Filas() const;
  size_t PrimeraFila(size_t tramo) const;
  Ubicacion Ubicar(size_t fila) const;
  // The line a row shows; a row past the last is the last one's.
  size_t LineaEnFila(size_t fila) const;
  // The first row in view when the last one is at the bottom of `filasEnVista` rows.
  size_t UltimaPosicion(size_t filasEnVista) const;

  // ---- The selection: whole lines, from the one first chosen to the one reached ----
  void Elegir(size_t linea);
  void Extender(size_t linea);
  // Every line, the first included (the whole journal is read for it).
  void SeleccionarTodo();
  bool HaySeleccion() const { return ancla_.has_value(); }
  bool Elegida(size_t linea) const;
  // The selected lines joined by `salto`; empty when none.
  std::u16string TextoSeleccionado(std::u16string_view salto = u"\n") const;

  // The whole journal's text, its lines joined by `salto`, as a plain text box gives it.
  std::u16string TextoEntero(std::u16string_view salto = u"\n") const;

 private:
  // A line of more than one piece, and the pieces beyond one per line before it.
  struct Larga {
    size_t linea;
    size_t tramos;
    size_t extraAntes;
  };
  static constexpr size_t kNinguna = static_cast<size_t>(-1);

  void MedirLargas();
  size_t ExtraAntes(size_t tramo) const;

  const Diario* diario_ = nullptr;
  std::vector<Larga> largas_;
  size_t lineasMedidas_ = 0;
  // The decoded text of the last long line asked for, so that its pieces decode it once.
  size_t lineaDecodificada_ = kNinguna;
  std::u16string textoDecodificado_;

  // Rows beyond one of the pieces laid out so far, and their running sums by piece.
  std::map<size_t, size_t> filasExtra_;
  mutable std::vector<std::pair<size_t, size_t>> sumas_;
  mutable bool sumasAlDia_ = true;
  size_t totalExtra_ = 0;

  std::optional<size_t> ancla_, extremo_;
};

// Where each row of a text starts when it is wrapped as a plain text box wraps it: after
// the last blank that fits (blanks at a row's end hang past it), or, for a word wider
// than the row, where it stops fitting, never between the halves of a surrogate pair;
// at least one character a row. `caben(desde)` is the front's measure: how many
// characters from `desde` on fit in a row.
std::vector<size_t> PartirEnFilas(std::u16string_view texto,
                                  const std::function<size_t(size_t desde)>& caben);

}  // namespace cotizador::nucleo::presentacion
