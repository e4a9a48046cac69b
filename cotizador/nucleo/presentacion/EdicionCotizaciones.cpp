/*
 * Holds a working copy of the quote list plus an optional index of the chosen quote, and applies
 * each edit to them. The index is either empty or below the list's size, and every change of list
 * or choice restores that, so the setters and moves can index without a range check. Typed text is
 * stored raw; blanks are trimmed only in copies, made for a row's label, for checking and for
 * saving.
 */
#include "cotizador/nucleo/presentacion/EdicionCotizaciones.h"

#include <utility>

#include "cotizador/nucleo/MotivoFallo.h"
#include "plataforma/cadenas.h"
#include "plataforma/direccion_http.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo::presentacion {

namespace {

// Blanks typed or pasted around a name or an address are not part of it.
std::u16string SinBlancos(std::u16string_view t) {
  return std::u16string(plataforma::Recortar(t, u" \t\r\n\u00A0"));
}

}  // namespace

EdicionCotizaciones::EdicionCotizaciones(std::vector<OtraCotizacion> lista)
    : lista_(std::move(lista)) {
  // A list that isn't empty starts with its first quote chosen; an empty one leaves nothing
  // chosen.
  if (!lista_.empty()) elegida_ = 0;
}

std::u16string EdicionCotizaciones::TextoFila(size_t i) const {
  // `at` throws on an index past the end, so the front must ask only for rows in `Lista()`.
  const OtraCotizacion& c = lista_.at(i);
  const std::u16string nombre = SinBlancos(c.nombre);
  std::u16string t =
      nombre.empty() ? std::u16string(u"(sin nombre)") : plataforma::TextoVisible(nombre, 40);
  const std::u16string sitio = HostDe(SinBlancos(c.direccion));
  if (!sitio.empty()) t += u" \u2014 " + plataforma::TextoVisible(sitio, 60);
  return t;
}

void EdicionCotizaciones::Elegir(std::optional<size_t> indice) {
  // An index past the end clears the choice instead of being clamped to the last quote.
  elegida_ = indice && *indice < lista_.size() ? indice : std::nullopt;
}

bool EdicionCotizaciones::Puede(BotonCotizaciones boton) const {
  switch (boton) {
    case BotonCotizaciones::Agregar:
      return true;
    case BotonCotizaciones::Quitar:
      return elegida_.has_value();
    case BotonCotizaciones::Subir:
      return elegida_ && *elegida_ > 0;
    case BotonCotizaciones::Bajar:
      // With three quotes, index 1 can go down (2 < 3) but index 2 cannot (3 < 3).
      return elegida_ && *elegida_ + 1 < lista_.size();
  }
  return false;
}

void EdicionCotizaciones::Pulsar(BotonCotizaciones boton) {
  // Past this check, the removing and moving cases can dereference `elegida_` and reach the
  // neighbour they swap with.
  if (!Puede(boton)) return;
  switch (boton) {
    case BotonCotizaciones::Agregar: {
      const size_t donde = elegida_ ? *elegida_ + 1 : lista_.size();
      lista_.insert(lista_.begin() + static_cast<std::ptrdiff_t>(donde), OtraCotizacion{});
      elegida_ = donde;
      break;
    }
    case BotonCotizaciones::Quitar:
      // The index stays put, so the next quote slides into it. Removing index 2 of three leaves
      // size 2, and the choice falls back to 1.
      lista_.erase(lista_.begin() + static_cast<std::ptrdiff_t>(*elegida_));
      if (lista_.empty())
        elegida_.reset();
      else if (*elegida_ >= lista_.size())
        elegida_ = lista_.size() - 1;
      break;
    case BotonCotizaciones::Subir:
      std::swap(lista_[*elegida_], lista_[*elegida_ - 1]);
      --*elegida_;
      break;
    case BotonCotizaciones::Bajar:
      std::swap(lista_[*elegida_], lista_[*elegida_ + 1]);
      ++*elegida_;
      break;
  }
}

void EdicionCotizaciones::FijarNombre(std::u16string_view nombre) {
  if (elegida_) lista_[*elegida_].nombre = std::u16string(nombre);
}

void EdicionCotizaciones::FijarDireccion(std::u16string_view direccion) {
  if (elegida_) lista_[*elegida_].direccion = std::u16string(direccion);
}

void EdicionCotizaciones::FijarAvisar(bool avisar) {
  if (elegida_) lista_[*elegida_].avisar = avisar;
}

std::optional<ErrorCotizacion> EdicionCotizaciones::Comprobar() const {
  // Checks the trimmed copy that would be saved. It keeps order and count, so the index reported
  // also fits `lista_`.
  const std::vector<OtraCotizacion> lista = ParaGuardar();
  for (size_t i = 0; i < lista.size(); ++i) {
    const OtraCotizacion& c = lista[i];
    if (!NombreCotizacionValido(c.nombre))
      return ErrorCotizacion{i, CampoCotizacion::Nombre,
                             u"El nombre de una cotización tiene de 1 a 30 letras, números, "
                             u"espacios, '-' o '_', sin espacios al principio ni al final."};
    // Only earlier quotes are compared, so of two with the same name the later one is reported.
    for (size_t j = 0; j < i; ++j)
      if (MismoNombreCotizacion(lista[j].nombre, c.nombre))
        return ErrorCotizacion{i, CampoCotizacion::Nombre,
                               u"Ya hay otra cotización llamada " + lista[j].nombre + u"."};
    // The fetch's own rule, as for the main address; here one is always needed.
    if (!plataforma::AnalizarDireccionHTTP(plataforma::Utf8(c.direccion)))
      return ErrorCotizacion{
          i, CampoCotizacion::Direccion,
          u"La dirección debe empezar con https:// (o http://) y nombrar un sitio."};
  }
  return std::nullopt;
}

std::vector<OtraCotizacion> EdicionCotizaciones::ParaGuardar() const {
  std::vector<OtraCotizacion> r = lista_;
  for (OtraCotizacion& c : r) {
    c.nombre = SinBlancos(c.nombre);
    c.direccion = SinBlancos(c.direccion);
  }
  return r;
}

}  // namespace cotizador::nucleo::presentacion
