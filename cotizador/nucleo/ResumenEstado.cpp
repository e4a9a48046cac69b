#include "cotizador/nucleo/ResumenEstado.h"

#include <algorithm>
#include <exception>

#include "cotizador/nucleo/Brecha.h"
#include "cotizador/nucleo/Frescura.h"
#include "cotizador/nucleo/Historial.h"
#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "cotizador/nucleo/TextoPrecio.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/perfil.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo {

namespace {

constexpr char kSeccion[] = "ESTADO";
constexpr int64_t kPeriodoPorDefecto = 60;

using plataforma::FechaHora;
using plataforma::Numero;

std::u16string Dos(int v) {
  return {static_cast<char16_t>(u'0' + v / 10 % 10), static_cast<char16_t>(u'0' + v % 10)};
}

// Seconds since 1970 in UTC.
int64_t SegundosUtc(const FechaHora& local, int32_t desfase) {
  return MinutoDe(local) * 60 + local.segundo - desfase;
}

bool MismoDia(const FechaHora& a, const FechaHora& b) {
  return a.anio == b.anio && a.mes == b.mes && a.dia == b.dia;
}

// A status bar's clock: "14:32", with "13/12 " before it for another day. Fixed
// separators: a bar's configuration may cut the text, whatever the regional settings.
std::u16string Hora(const FechaHora& m, const FechaHora& hoy) {
  const std::u16string hora = Dos(m.hora) + u":" + Dos(m.minuto);
  return MismoDia(m, hoy) ? hora : Dos(m.dia) + u"/" + Dos(m.mes) + u" " + hora;
}

// Both prices and the selling price's move after it.
std::u16string Precios(const ResumenEstado& r) {
  const std::u16string movimiento = TextoMovimiento(r.movimiento);
  return TextoPrecioNombrado(u"COMPRA", r.compra) + u" · " +
         TextoPrecioNombrado(u"VENTA", r.venta) + (movimiento.empty() ? u"" : u" " + movimiento);
}

const std::u16string kSinPrecios = u"Cambiolo: todavía sin precios";

std::optional<int32_t> Entero(std::string_view texto, std::string_view clave) {
  const auto v = plataforma::BuscarEnPerfil(texto, kSeccion, clave);
  if (!v) return std::nullopt;
  return plataforma::EnteroEstricto(plataforma::DesdeUtf8(*v));
}

// A file of the data folder: nothing when it is not there; anything that keeps it from
// being read is the folder's failure, never taken for a missing file.
std::optional<std::string> LeerDeCarpeta(const std::u16string& ruta) {
  try {
    return plataforma::LeerBytesSiExiste(ruta);
  } catch (const std::exception& e) {
    throw ErrorCarpetaDatos("no se puede leer \"" + plataforma::Utf8(ruta) + "\" (" + e.what() +
                            ")");
  }
}

// The settings file's price: nothing when missing or not a whole number.
std::optional<int32_t> PrecioGuardado(std::string_view ini, std::string_view clave) {
  const auto v = plataforma::BuscarEnPerfil(ini, "CONFIG", clave);
  if (!v) return std::nullopt;
  return plataforma::EnteroEstricto(plataforma::DesdeAnsi(*v));
}

}  // namespace

std::u16string ArchivoConfirmacion(const std::u16string& carpetaDatos) {
  return carpetaDatos + plataforma::kSeparador + u"Cambiolo.estado";
}

std::u16string FechaIso(const FechaHora& f, int32_t desfase) {
  const int32_t minutos = (desfase < 0 ? -desfase : desfase) / 60;
  return Numero(f.anio) + u"-" + Dos(f.mes) + u"-" + Dos(f.dia) + u"T" + Dos(f.hora) + u":" +
         Dos(f.minuto) + u":" + Dos(f.segundo) + (desfase < 0 ? u"-" : u"+") + Dos(minutos / 60) +
         u":" + Dos(minutos % 60);
}

std::optional<FechaConDesfase> LeerFechaIso(std::string_view t) {
  // "YYYY-MM-DDTHH:MM:SS" and "Z" or "+HH:MM" / "-HH:MM".
  auto digitos = [&t](size_t desde, size_t n) -> std::optional<int> {
    if (desde + n > t.size()) return std::nullopt;
    int v = 0;
    for (size_t i = desde; i < desde + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return std::nullopt;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  auto es = [&t](size_t i, char c) { return i < t.size() && t[i] == c; };
  if (t.size() < 20 || !es(4, '-') || !es(7, '-') || !es(10, 'T') || !es(13, ':') || !es(16, ':'))
    return std::nullopt;
  const auto anio = digitos(0, 4), mes = digitos(5, 2), dia = digitos(8, 2), hora = digitos(11, 2),
             minuto = digitos(14, 2), segundo = digitos(17, 2);
  if (!anio || !mes || !dia || !hora || !minuto || !segundo) return std::nullopt;
  FechaConDesfase r;
  r.local = {*anio, *mes, *dia, *hora, *minuto, *segundo};
  if (*mes < 1 || *mes > 12 || *dia < 1 || *hora > 23 || *minuto > 59 || *segundo > 59)
    return std::nullopt;
  // A day the month does not have (31/04) comes back as another.
  const FechaHora vuelta = FechaDeMinuto(MinutoDe(r.local));
  if (vuelta.dia != *dia || vuelta.mes != *mes) return std::nullopt;
  if (t.size() == 20 && t[19] == 'Z') return r;
  if (t.size() != 25 || !(es(19, '+') || es(19, '-')) || !es(22, ':')) return std::nullopt;
  const auto dh = digitos(20, 2), dm = digitos(23, 2);
  if (!dh || !dm || *dh > 23 || *dm > 59) return std::nullopt;
  r.desfase = (*dh * 60 + *dm) * 60 * (t[19] == '-' ? -1 : 1);
  return r;
}

// The time goes last: a record cut by a crash then lacks it, or holds it cut (out of
// form), rather than holding a period or a price cut to fewer digits.
std::string TextoConfirmacion(const Confirmacion& c) {
  return std::string("[") + kSeccion + "]\n" + "PERIODO=" + std::to_string(c.periodo) + "\n" +
         "COMPRA=" + std::to_string(c.compra) + "\n" + "VENTA=" + std::to_string(c.venta) + "\n" +
         "CONFIRMADO=" + plataforma::Utf8(FechaIso(c.momento, c.desfase)) + "\n";
}

std::optional<Confirmacion> LeerConfirmacion(std::string_view texto) {
  const auto compra = Entero(texto, "COMPRA");
  const auto venta = Entero(texto, "VENTA");
  const auto cuando = plataforma::BuscarEnPerfil(texto, kSeccion, "CONFIRMADO");
  const auto fecha = cuando ? LeerFechaIso(*cuando) : std::nullopt;
  if (!compra || !venta || !fecha) return std::nullopt;
  Confirmacion c;
  c.compra = *compra;
  c.venta = *venta;
  c.momento = fecha->local;
  c.desfase = fecha->desfase;
  // A period out of reason (a cut line) leaves the usual minute.
  const auto periodo = Entero(texto, "PERIODO");
  c.periodo = periodo && *periodo > 0 && *periodo <= 86400 ? *periodo : kPeriodoPorDefecto;
  return c;
}

bool GrabarConfirmacion(const std::u16string& carpetaDatos, const Confirmacion& c) {
  return plataforma::ReemplazarSinEsperarDisco(ArchivoConfirmacion(carpetaDatos),
                                               TextoConfirmacion(c));
}

ResumenEstado LeerResumenEstado(const std::u16string& carpeta, const plataforma::Reloj& reloj) {
  ResumenEstado r;
  if (carpeta.empty())
    throw ErrorCarpetaDatos("no se sabe dónde está la carpeta de datos del usuario");
  switch (plataforma::TipoDeEntrada(carpeta)) {
    case plataforma::TipoEntrada::Carpeta:
    case plataforma::TipoEntrada::Ninguna:
      // Not made yet, or a folder on the way cannot be searched: the files say which.
      break;
    case plataforma::TipoEntrada::Archivo:
    case plataforma::TipoEntrada::Otra:
      throw ErrorCarpetaDatos("\"" + plataforma::Utf8(carpeta) + "\" no es una carpeta");
  }
  const FechaHora ahora = reloj.Ahora();
  const int64_t ahoraUtc = SegundosUtc(ahora, plataforma::DesfaseUtc(ahora));
  const std::u16string separador(1, plataforma::kSeparador);
  const std::u16string memo = carpeta + separador + u"memo.txt";
  const auto estado = LeerDeCarpeta(ArchivoConfirmacion(carpeta));
  const auto diario = LeerDeCarpeta(memo);
  if (const auto c = estado ? LeerConfirmacion(*estado) : std::nullopt) {
    r.compra = c->compra;
    r.venta = c->venta;
    r.confirmado = FechaConDesfase{c->momento, c->desfase};
    // A time later than now was written before the clock went back: how long ago the
    // prices were confirmed is not known, so they are not taken as current.
    const int64_t antiguedad = ahoraUtc - SegundosUtc(c->momento, c->desfase);
    r.posterior = antiguedad < 0;
    r.antiguedad = std::max<int64_t>(0, antiguedad);
    r.viejo = r.posterior || r.antiguedad > 2 * c->periodo;
  } else {
    // No record of a confirmation (a program that never confirmed since it keeps one, or
    // the record cut by a crash): the settings file's prices and the journal's last
    // line, with no claim that they are current.
    if (const auto ini = LeerDeCarpeta(carpeta + separador + u"Cambiolo.ini")) {
      r.compra = PrecioGuardado(*ini, "COMPRA");
      r.venta = PrecioGuardado(*ini, "VENTA");
    }
    if (diario) {
      const Historial h =
          LeerHistorial(*diario, plataforma::FechaModificacionSO(memo).value_or(ahora));
      std::optional<int64_t> ultimo;
      for (const Serie* s : {&h.compra, &h.venta})
        if (!s->empty()) ultimo = std::max(ultimo.value_or(s->back().minuto), s->back().minuto);
      if (ultimo) {
        const FechaHora f = FechaDeMinuto(*ultimo);
        r.confirmado = FechaConDesfase{f, plataforma::DesfaseUtc(f)};
        const int64_t antiguedad = ahoraUtc - SegundosUtc(f, r.confirmado->desfase);
        r.posterior = antiguedad < 0;
        r.antiguedad = std::max<int64_t>(0, antiguedad);
      }
    }
    r.viejo = true;
  }
  if (diario && r.venta) {
    const MovimientoVenta m = MovimientoDeVenta(*diario, ahora);
    if (m.venta == r.venta) r.movimiento = m;
  }
  return r;
}

const char* NombreClase(ClaseEstado c) {
  switch (c) {
    case ClaseEstado::Sube:
      return "sube";
    case ClaseEstado::Baja:
      return "baja";
    case ClaseEstado::Igual:
      return "igual";
    case ClaseEstado::Viejo:
      break;
  }
  return "viejo";
}

ClaseEstado ClaseDe(const ResumenEstado& r) {
  if (r.viejo || !r.TienePrecios()) return ClaseEstado::Viejo;
  switch (SentidoMovimiento(r.movimiento)) {
    case Sentido::Sube:
      return ClaseEstado::Sube;
    case Sentido::Baja:
      return ClaseEstado::Baja;
    case Sentido::Igual:
      break;
  }
  return ClaseEstado::Igual;
}

std::u16string LineaEstado(const ResumenEstado& r, const FechaHora& hoy) {
  if (!r.TienePrecios()) return kSinPrecios;
  std::u16string t = Precios(r);
  if (!r.viejo && r.confirmado)
    t += u" · " + Hora(r.confirmado->local, hoy);
  else if (r.confirmado)
    t += u" · sin confirmar desde " + Hora(r.confirmado->local, hoy);
  else
    t += u" · sin confirmar";
  return t;
}

std::u16string DetalleEstado(const ResumenEstado& r, const FechaHora& hoy) {
  if (!r.TienePrecios()) return kSinPrecios;
  std::u16string t = Precios(r);
  if (r.confirmado) {
    // "a las 14:32" ("las 14:32" after "desde"), or "el 13/12 a las 14:32" for another day.
    const FechaHora& m = r.confirmado->local;
    const std::u16string hora = u"las " + Dos(m.hora) + u":" + Dos(m.minuto);
    const bool mismoDia = MismoDia(m, hoy);
    const std::u16string dia = u"el " + Dos(m.dia) + u"/" + Dos(m.mes) + u" a ";
    t += r.viejo ? u"\nSin confirmar desde " + (mismoDia ? hora : dia + hora)
                 : u"\nConfirmados " + (mismoDia ? u"a " + hora : dia + hora);
    // A time later than now has no age to tell.
    if (!r.posterior) t += u" (" + TextoAntiguedad(r.antiguedad) + u")";
  } else {
    t += u"\nSin confirmar";
  }
  return t;
}

std::string CadenaJson(std::u16string_view texto) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string r = "\"";
  for (const char16_t c : texto) {
    switch (c) {
      case u'"':
        r += "\\\"";
        break;
      case u'\\':
        r += "\\\\";
        break;
      case u'\n':
        r += "\\n";
        break;
      case u'\r':
        r += "\\r";
        break;
      case u'\t':
        r += "\\t";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          r += static_cast<char>(c);
        } else {
          // Controls and everything past ASCII; a surrogate pair goes as its two units,
          // which is how JSON writes a character beyond the first 65,536.
          r += "\\u";
          for (int desplazamiento = 12; desplazamiento >= 0; desplazamiento -= 4)
            r += kHex[(c >> desplazamiento) & 0xF];
        }
    }
  }
  return r + "\"";
}

std::string JsonEstado(const ResumenEstado& r, const FechaHora& hoy) {
  return JsonEstado(r, hoy, {});
}

namespace {

std::string NumeroJson(std::optional<int32_t> v) {
  return v ? std::to_string(*v) : "null";
}

std::string ConfirmadoJson(const ResumenEstado& r) {
  return r.confirmado ? CadenaJson(FechaIso(r.confirmado->local, r.confirmado->desfase)) : "null";
}

// The tooltip's line for another quote.
std::u16string DetalleOtra(const ResumenOtra& o) {
  std::u16string t = o.nombre + u": ";
  if (!o.resumen.TienePrecios()) return t + u"sin precios";
  t += TextoPrecioNombrado(u"COMPRA", o.resumen.compra) + u" · " +
       TextoPrecioNombrado(u"VENTA", o.resumen.venta);
  if (o.brecha) t += u" · " + TextoBrecha(*o.brecha);
  if (o.resumen.viejo) t += u" · sin confirmar";
  return t;
}

}  // namespace

std::string JsonEstado(const ResumenEstado& r, const FechaHora& hoy,
                       const std::vector<ResumenOtra>& otras) {
  std::u16string detalle = DetalleEstado(r, hoy);
  for (const ResumenOtra& o : otras) detalle += u"\n" + DetalleOtra(o);
  std::string j = "{\"text\":" + CadenaJson(LineaEstado(r, hoy) + SufijoOtras(otras)) +
                  ",\"tooltip\":" + CadenaJson(detalle) + ",\"class\":\"" +
                  NombreClase(ClaseDe(r)) + "\",\"compra\":" + NumeroJson(r.compra) +
                  ",\"venta\":" + NumeroJson(r.venta) + ",\"confirmado\":" + ConfirmadoJson(r);
  // Only for a user who follows other quotes: the object stays as it was otherwise.
  if (!otras.empty()) {
    j += ",\"otras\":[";
    for (size_t i = 0; i < otras.size(); ++i) {
      const ResumenOtra& o = otras[i];
      if (i > 0) j += ",";
      j += "{\"nombre\":" + CadenaJson(o.nombre) + ",\"compra\":" + NumeroJson(o.resumen.compra) +
           ",\"venta\":" + NumeroJson(o.resumen.venta) +
           ",\"brecha\":" + (o.brecha ? NumeroDecimas(*o.brecha) : std::string("null")) +
           ",\"confirmado\":" + ConfirmadoJson(o.resumen) + ",\"class\":\"" +
           NombreClase(ClaseDe(o.resumen)) + "\"}";
    }
    j += "]";
  }
  return j + "}";
}

std::vector<ResumenOtra> LeerResumenOtras(const std::u16string& carpetaDatos,
                                          const std::vector<std::u16string>& nombres,
                                          std::optional<int32_t> ventaPrincipal,
                                          const plataforma::Reloj& reloj) {
  std::vector<ResumenOtra> r;
  for (const std::u16string& nombre : nombres) {
    const auto carpeta = CarpetaCotizacion(carpetaDatos, nombre);
    if (!carpeta) continue;
    ResumenOtra o;
    o.nombre = nombre;
    try {
      o.resumen = LeerResumenEstado(*carpeta, reloj);
    } catch (const std::exception&) {
      // Its folder cannot be read: no prices of it, and the main answer still stands.
      o.resumen = ResumenEstado{};
    }
    o.brecha = BrechaDecimas(ventaPrincipal, o.resumen.venta);
    r.push_back(std::move(o));
  }
  return r;
}

std::u16string SufijoOtras(const std::vector<ResumenOtra>& otras) {
  std::u16string t;
  for (const ResumenOtra& o : otras) {
    t += u" · " + o.nombre + u" " + TextoPrecio(o.resumen.venta);
    if (o.brecha) t += u" (" + TextoBrecha(*o.brecha) + u")";
  }
  return t;
}

OpcionEstado LeerOpcionEstado(std::string_view a) {
  constexpr std::string_view kOpcion = "--estado";
  if (a.substr(0, kOpcion.size()) != kOpcion) return OpcionEstado::Ninguna;
  const std::string_view resto = a.substr(kOpcion.size());
  if (resto.empty() || resto == "=texto") return OpcionEstado::Texto;
  if (resto == "=json") return OpcionEstado::Json;
  return resto.front() == '=' ? OpcionEstado::Invalida : OpcionEstado::Ninguna;
}

RespuestaEstado ResponderEstado(OpcionEstado opcion, const std::u16string& carpetaDatos,
                                const plataforma::Reloj& reloj,
                                const std::vector<std::u16string>& nombresOtras) {
  RespuestaEstado respuesta;
  if (opcion == OpcionEstado::Invalida || opcion == OpcionEstado::Ninguna) {
    respuesta.codigo = 2;
    respuesta.error = u"Cambiolo: use --estado o --estado=json\n";
    return respuesta;
  }
  ResumenEstado r;
  try {
    r = LeerResumenEstado(carpetaDatos, reloj);
  } catch (const std::exception& e) {
    // The path comes from the environment and may hold anything.
    respuesta.codigo = 1;
    respuesta.error = u"Cambiolo: no se puede leer la carpeta de datos: " +
                      plataforma::TextoVisible(plataforma::DesdeUtf8(e.what()), 1000) + u"\n";
    return respuesta;
  }
  const FechaHora hoy = reloj.Ahora();
  // A bar that reads the JSON (waybar) hides a module whose command fails: it gets its
  // object, which says there are no prices yet, and 0. The plain line keeps telling it
  // by the exit code, as scripts may test it.
  respuesta.codigo = r.TienePrecios() || opcion == OpcionEstado::Json ? 0 : 1;
  const std::vector<ResumenOtra> otras =
      LeerResumenOtras(carpetaDatos, nombresOtras, r.venta, reloj);
  respuesta.salida = opcion == OpcionEstado::Json
                         ? plataforma::DesdeUtf8(JsonEstado(r, hoy, otras)) + u"\n"
                         : LineaEstado(r, hoy) + SufijoOtras(otras) + u"\n";
  return respuesta;
}

}  // namespace cotizador::nucleo
