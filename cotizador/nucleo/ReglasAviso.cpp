/*
 * Decides whether the prices read from a page deserve an alert, words it, and converts the user's
 * threshold and levels between text and numbers. SeguimientoAvisos::Decidir fills in missing bases
 * and passes them to DecidirAviso, which puts each price through Reglas and joins the lines into
 * one body. From Reglas, an empty text means "tell it, with nothing to add" and nullopt means
 * "stay silent", so the two must not be merged. The state kept between pages is bases_; an alert
 * moves it, so Decidir is called once per page.
 */
#include "cotizador/nucleo/ReglasAviso.h"

#include <algorithm>
#include <cstdlib>

#include "cotizador/nucleo/MovimientoDia.h"
#include "cotizador/nucleo/TextoPrecio.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo {

namespace {

using plataforma::Numero;
// The decimal mark of the percentages told to the user.
constexpr char16_t kComaDecimal = u',';
constexpr int32_t kUmbralMaximo = 1000;  // 100 %

constexpr char16_t kMenos = u'\u2212';

// The minus goes after the currency mark, as in "$−5". The 64-bit parameter lets the lowest
// int32_t be negated without overflow.
std::u16string Pesos(int64_t v) {
  const std::u16string t = TextoPrecio(v < 0 ? -v : v);
  return v < 0 ? t.substr(0, 1) + kMenos + t.substr(1) : t;
}

// Reaching a level from either side counts; leaving it does not.
bool Cruza(const PrecioLeido& p, int32_t nivel) {
  // With level 1100, 1090 to 1100 counts and so does 1110 to 1100, but 1100 to 1110 does not: the
  // level was already told on arrival.
  return (p.antes < nivel && p.ahora >= nivel) || (p.antes > nivel && p.ahora <= nivel);
}

// The price the threshold counts from: the base kept for it, else the one before.
BaseUmbral BaseDe(const PrecioLeido& p, const std::optional<BaseUmbral>& base) {
  return base ? *base : BaseUmbral{p.antes, false};
}

// The rules a changed price met, in words; empty when none did. With no rule set, any
// change is worth telling and needs no words of its own.
std::optional<std::u16string> Reglas(const PrecioLeido& p, const AjustesAviso& a,
                                     const std::optional<BaseUmbral>& base) {
  // 0 is no price known yet (a first start, a settings file without it): the first
  // price read is recorded, but it is no move the user asked to hear about.
  if (!p.Cambio() || p.antes == 0) return std::nullopt;
  if (a.umbralDecimas == 0 && a.niveles.empty()) return std::u16string();
  std::u16string reglas;
  auto agregar = [&](const std::u16string& regla) {
    reglas += (reglas.empty() ? u"" : u" · ") + regla;
  };
  const BaseUmbral b = BaseDe(p, base);
  // A zero base has no percentage; excluding it also guarantees that TextoVariacion below returns
  // a text to dereference.
  if (a.umbralDecimas > 0 && b.precio != 0) {
    const int64_t desde = std::abs(static_cast<int64_t>(b.precio));
    const int64_t mov = std::abs(static_cast<int64_t>(p.ahora) - b.precio);
    // Cross-multiplied so that no rounding decides: with a threshold of 15 (1,5 %) and a base of
    // 1000, 1015 gives 15000 >= 15000 and is met, while 1014 gives 14000 and is not. The 64-bit
    // operands keep the products from overflowing.
    if (mov * 1000 >= static_cast<int64_t>(a.umbralDecimas) * desde)
      agregar(*TextoVariacion(b.precio, p.ahora) +
              (b.delAviso ? u" desde el último aviso" : u" desde el inicio del día"));
  }
  std::vector<int32_t> cruzados;
  for (int32_t n : a.niveles)
    if (Cruza(p, n)) cruzados.push_back(n);
  if (!cruzados.empty()) {
    std::u16string t = u"cruzó ";
    // Commas between levels and "y" before the last: three levels read "cruzó $1000, $1050 y
    // $1100".
    for (size_t i = 0; i < cruzados.size(); ++i)
      t += (i == 0 ? u"" : i + 1 == cruzados.size() ? u" y " : u", ") + Pesos(cruzados[i]);
    agregar(t);
  }
  if (reglas.empty()) return std::nullopt;
  return reglas;
}

std::u16string Linea(const char16_t* nombre, const PrecioLeido& p) {
  std::u16string l = std::u16string(nombre) + u" ";
  // An unchanged price still gets a line when the other price caused the alert.
  if (!p.Cambio()) return l + Pesos(p.ahora) + u" (sin cambio)";
  l += Pesos(p.antes) + u" → " + Pesos(p.ahora);
  if (auto v = TextoVariacion(p.antes, p.ahora)) l += u" (" + *v + u")";
  return l;
}

// "1.100" and "-12.345.678" without their thousands points; anything else as it came, for
// the whole-number rule to take or refuse.
std::u16string SinPuntosDeMiles(std::u16string_view t) {
  const size_t inicio = !t.empty() && (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
  const size_t primero = t.find(u'.', inicio);
  // The first group has one to three characters, so "1234.567" and ".500" come back untouched.
  // Whether those characters are digits is left to EnteroEstricto.
  if (primero == std::u16string_view::npos || primero == inicio || primero - inicio > 3)
    return std::u16string(t);
  std::u16string r(t.substr(0, primero));
  // Steps from point to point: "1.100" has its only group at 1 and ends at 5, while "1.10" runs
  // out before a full group and is returned with its point.
  for (size_t i = primero; i < t.size(); i += 4) {
    // Each group: a point and exactly three digits.
    if (t[i] != u'.' || i + 4 > t.size()) return std::u16string(t);
    for (size_t k = i + 1; k < i + 4; ++k)
      if (t[k] < u'0' || t[k] > u'9') return std::u16string(t);
    r += t.substr(i + 1, 3);
  }
  return r;
}

std::u16string_view SinBlancos(std::u16string_view t) {
  while (!t.empty() && (t.front() == u' ' || t.front() == u'\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == u' ' || t.back() == u'\t')) t.remove_suffix(1);
  return t;
}

}  // namespace

std::optional<std::u16string> TextoVariacion(int32_t antes, int32_t ahora) {
  if (antes == 0) return std::nullopt;
  const int64_t mov = static_cast<int64_t>(ahora) - antes;
  // The magnitude of the old price is the divisor, so the sign follows the direction even below
  // zero: -100 to -90 is "+10,0 %".
  const int64_t base = std::abs(static_cast<int64_t>(antes));
  // Adding half the divisor rounds the magnitude: 1060 to 1075 gives (15000 + 530) / 1060 = 14,
  // told as "+1,4 %".
  const int64_t decimas = (std::abs(mov) * 1000 + base / 2) / base;
  const std::u16string signo = mov > 0 ? u"+" : mov < 0 ? std::u16string(1, kMenos) : u"";
  return signo + Numero(decimas / 10) + kComaDecimal + Numero(decimas % 10) + u" %";
}

std::optional<Aviso> DecidirAviso(const LecturaPagina& lectura, const AjustesAviso& ajustes,
                                  std::u16string_view movimientoVenta, const BasesUmbral& bases) {
  if (!ajustes.activo) return std::nullopt;
  const auto reglasCompra =
      lectura.compra ? Reglas(*lectura.compra, ajustes, bases.compra) : std::nullopt;
  const auto reglasVenta =
      lectura.venta ? Reglas(*lectura.venta, ajustes, bases.venta) : std::nullopt;
  // One price meeting a rule is enough, and the alert then tells both prices if the page gave
  // both.
  if (!reglasCompra && !reglasVenta) return std::nullopt;
  auto conReglas = [](std::u16string linea, const std::optional<std::u16string>& reglas) {
    return reglas && !reglas->empty() ? linea + u" · " + *reglas : linea;
  };
  Aviso aviso;
  aviso.titulo = u"Cambió la cotización del dólar";
  if (lectura.compra) aviso.cuerpo = conReglas(Linea(u"COMPRA", *lectura.compra), reglasCompra);
  if (lectura.venta) {
    if (!aviso.cuerpo.empty()) aviso.cuerpo += u"\n";
    const std::u16string linea =
        lectura.venta->Cambio() && !movimientoVenta.empty()
            ? u"VENTA " + Pesos(lectura.venta->ahora) + u" " + std::u16string(movimientoVenta)
            : Linea(u"VENTA", *lectura.venta);
    aviso.cuerpo += conReglas(linea, reglasVenta);
  }
  return aviso;
}

void SeguimientoAvisos::EmpezarDia(std::optional<int32_t> compra, std::optional<int32_t> venta) {
  // Cleared first, so that a price unknown today does not keep yesterday's base.
  bases_.compra.reset();
  bases_.venta.reset();
  if (compra) bases_.compra = BaseUmbral{*compra, false};
  if (venta) bases_.venta = BaseUmbral{*venta, false};
}

void SeguimientoAvisos::EmpezarDiaDesde(std::string_view diario, const plataforma::FechaHora& ahora,
                                        int32_t compra, int32_t venta) {
  auto alEmpezar = [&](Precio p, int32_t cargado) {
    const auto delDiario = PrecioAlEmpezarDia(diario, ahora, p);
    // The journal wins over the loaded price. A loaded 0 becomes no base, which leaves Decidir to
    // take it from the first reading.
    return delDiario ? delDiario : cargado != 0 ? std::optional<int32_t>(cargado) : std::nullopt;
  };
  EmpezarDia(alEmpezar(Precio::Compra, compra), alEmpezar(Precio::Venta, venta));
}

std::optional<Aviso> SeguimientoAvisos::Decidir(const LecturaPagina& lectura,
                                                const AjustesAviso& ajustes,
                                                std::u16string_view movimientoVenta) {
  // A price not known when the day began has its first one read as the day's first.
  for (auto [leido, base] :
       {std::pair{&lectura.compra, &bases_.compra}, std::pair{&lectura.venta, &bases_.venta}})
    if (*leido && !*base)
      *base = BaseUmbral{(*leido)->antes != 0 ? (*leido)->antes : (*leido)->ahora, false};
  auto aviso = DecidirAviso(lectura, ajustes, movimientoVenta, bases_);
  if (!aviso) return aviso;
  // Moved only after the text is built, since that counts from the old bases. With a 1 % threshold
  // and a base of 1000, 1006 is silent and keeps the base, 1011 alerts and becomes the base, and
  // 1015 is silent again. A price that met no rule moves too, because the alert showed it.
  if (lectura.compra) bases_.compra = BaseUmbral{lectura.compra->ahora, true};
  if (lectura.venta) bases_.venta = BaseUmbral{lectura.venta->ahora, true};
  return aviso;
}

std::optional<int32_t> DecimasDesdeTexto(std::u16string_view texto) {
  texto = SinBlancos(texto);
  int64_t entero = 0;
  size_t i = 0;
  for (; i < texto.size() && texto[i] >= u'0' && texto[i] <= u'9'; ++i) {
    entero = entero * 10 + (texto[i] - u'0');
    // Checked at each digit, so a long run of digits cannot overflow, and the result times ten
    // still fits an int32_t.
    if (entero > 1'000'000) return std::nullopt;
  }
  // A digit is required before the mark: "0.5" is taken, ".5" is not.
  if (i == 0) return std::nullopt;
  int64_t decima = 0;
  if (i < texto.size() && (texto[i] == u'.' || texto[i] == u',')) {
    ++i;
    if (i == texto.size() || texto[i] < u'0' || texto[i] > u'9') return std::nullopt;
    // Further decimals are dropped, not rounded: "1.59" gives 15.
    decima = texto[i] - u'0';
    ++i;
    // Hundredths and below are past what the threshold keeps; they must still be digits.
    for (; i < texto.size(); ++i)
      if (texto[i] < u'0' || texto[i] > u'9') return std::nullopt;
  }
  if (i != texto.size()) return std::nullopt;
  return static_cast<int32_t>(entero * 10 + decima);
}

std::u16string TextoDecimas(int32_t decimas) {
  const std::u16string entero = Numero(decimas / 10);
  return decimas % 10 ? entero + u"." + Numero(decimas % 10) : entero;
}

std::u16string TextoUmbral(int32_t decimas) {
  if (decimas == 0) return u"";
  const std::u16string entero = Numero(decimas / 10);
  return decimas % 10 ? entero + kComaDecimal + Numero(decimas % 10) : entero;
}

std::optional<int32_t> UmbralDesdeTexto(std::u16string_view texto) {
  texto = SinBlancos(texto);
  if (texto.empty()) return 0;
  // Comes after the empty check because back() needs a character. A lone "%" is left empty here
  // and refused by DecimasDesdeTexto, unlike an empty field, which is 0.
  if (texto.back() == u'%') texto = SinBlancos(texto.substr(0, texto.size() - 1));
  const auto decimas = DecimasDesdeTexto(texto);
  if (!decimas || *decimas > kUmbralMaximo) return std::nullopt;
  return decimas;
}

std::optional<std::vector<int32_t>> NivelesDesdeTexto(std::u16string_view texto) {
  std::vector<int32_t> niveles;
  while (true) {
    const size_t fin = texto.find(u';');
    // Without another ";" fin is npos, and substr then takes the whole remainder as the last item.
    const std::u16string_view item = SinBlancos(texto.substr(0, fin));
    if (!item.empty()) {
      const auto v = plataforma::EnteroEstricto(SinPuntosDeMiles(item));
      // One bad item refuses the entire list rather than leaving a level out unnoticed.
      if (!v) return std::nullopt;
      niveles.push_back(*v);
    }
    if (fin == std::u16string_view::npos) break;
    texto.remove_prefix(fin + 1);
  }
  // unique only removes neighbours, so the sort must come first: "1.100;1000;;1100" gives 1000 and
  // 1100. A repeated level would be named twice in an alert.
  std::sort(niveles.begin(), niveles.end());
  niveles.erase(std::unique(niveles.begin(), niveles.end()), niveles.end());
  return niveles;
}

// No levels write an empty text, which NivelesDesdeTexto reads back as an empty list, not as a
// failure.
std::u16string TextoNiveles(const std::vector<int32_t>& niveles) {
  std::u16string t;
  for (int32_t n : niveles) t += (t.empty() ? u"" : u";") + Numero(n);
  return t;
}

}  // namespace cotizador::nucleo
