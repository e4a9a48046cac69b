// The other quotes' list as the preferences dialog edits it, without a toolkit: the
// quotes in the user's order, the one chosen, adding, removing and moving, the chosen
// one's fields, and the checks of what was typed (the name's rule, a name taken twice,
// the fetch's own address rule) with their messages. A front shows the list and the
// chosen quote's fields, forwards each edit and each button, and asks what it may offer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cotizador/nucleo/OtrasCotizaciones.h"

namespace cotizador::nucleo::presentacion {

struct TextosEdicionCotizaciones {
  static constexpr std::u16string_view kTitulo = u"Otras cotizaciones";
  static constexpr std::u16string_view kNombreLista = u"Otras cotizaciones, en orden";
  static constexpr std::u16string_view kDescripcionLista =
      u"Cada una se obtiene después de la principal y se anota en su propia carpeta";
  static constexpr std::u16string_view kNombre = u"Nombre:";
  static constexpr std::u16string_view kDireccion = u"Página:";
  static constexpr std::u16string_view kNombreAccesible = u"Nombre de la cotización elegida";
  static constexpr std::u16string_view kDireccionAccesible = u"Página de la cotización elegida";
  static constexpr std::u16string_view kIndicacionNombre = u"por ejemplo Oficial";
  static constexpr std::u16string_view kIndicacionDireccion = u"https://…";
  static constexpr std::u16string_view kAvisar = u"Avisar en el escritorio cuando cambie";
  static constexpr std::u16string_view kAgregar = u"Agregar";
  static constexpr std::u16string_view kQuitar = u"Quitar";
  static constexpr std::u16string_view kSubir = u"Subir";
  static constexpr std::u16string_view kBajar = u"Bajar";
  static constexpr std::u16string_view kSinCotizaciones = u"Ninguna: solo la cotización principal.";
};

enum class CampoCotizacion { Nombre, Direccion };

struct ErrorCotizacion {
  size_t indice = 0;
  CampoCotizacion campo = CampoCotizacion::Nombre;
  std::u16string texto;
  bool operator==(const ErrorCotizacion&) const = default;
};

enum class BotonCotizaciones { Agregar, Quitar, Subir, Bajar };

class EdicionCotizaciones {
 public:
  explicit EdicionCotizaciones(std::vector<OtraCotizacion> lista = {});

  const std::vector<OtraCotizacion>& Lista() const { return lista_; }
  // What the list shows of each: "Oficial — oficial.prueba" (the name, or "(sin nombre)").
  std::u16string TextoFila(size_t indice) const;

  std::optional<size_t> Elegida() const { return elegida_; }
  void Elegir(std::optional<size_t> indice);
  // Whether a button does something now: removing and moving need a quote chosen, and
  // room to move it.
  bool Puede(BotonCotizaciones boton) const;
  // Adds an empty quote after the one chosen (at the end with none), or removes or moves
  // the one chosen; the quote it leaves chosen (the new one, the next after the removed
  // one, the one moved) is the one whose fields the front shows.
  void Pulsar(BotonCotizaciones boton);

  // The chosen quote's fields, as the user edits them; nothing chosen: nothing changes.
  void FijarNombre(std::u16string_view nombre);
  void FijarDireccion(std::u16string_view direccion);
  void FijarAvisar(bool avisar);

  // The first quote that cannot be taken, with its field and why; nothing when all can.
  std::optional<ErrorCotizacion> Comprobar() const;
  // The list to keep: names and addresses without the blanks typed around them.
  std::vector<OtraCotizacion> ParaGuardar() const;

 private:
  std::vector<OtraCotizacion> lista_;
  std::optional<size_t> elegida_;
};

}  // namespace cotizador::nucleo::presentacion
