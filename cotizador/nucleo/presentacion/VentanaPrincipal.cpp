#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"

#include <algorithm>
#include <cstdint>

#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo::presentacion {

namespace {

std::u16string Unir(const std::u16string& a, const std::u16string& b) {
  return a.empty() ? b : b.empty() ? a : a + u" \u00B7 " + b;
}

std::u16string Unir(const std::vector<std::u16string>& partes) {
  std::u16string r;
  for (const auto& p : partes) r = Unir(r, p);
  return r;
}

// The first `n` units of `texto` and "…" after them: at a word's end where one is in
// them (half a time or a number would read as another), never in half a surrogate
// pair, without the blanks and separator they end with; empty when no letter is left.
std::u16string Acortado(const std::u16string& texto, size_t n) {
  if (n > 0 && n < texto.size() && texto[n] >= 0xDC00 && texto[n] <= 0xDFFF) --n;
  std::u16string r = texto.substr(0, n);
  if (n < texto.size() && texto[n] != u' ')
    if (const size_t blanco = r.rfind(u' '); blanco != std::u16string::npos) r.resize(blanco);
  while (!r.empty() && (r.back() == u' ' || r.back() == u'\u00B7')) r.pop_back();
  return r.empty() ? r : r + u"\u2026";
}

}  // namespace

Linea ComponerLinea(const PartesLinea& p, const std::function<bool(std::u16string_view)>& cabe) {
  enum { kConfirmado, kMotivo, kMovimiento, kPendientes };
  const std::vector<std::u16string> enteras = {p.confirmado, p.motivo, p.movimiento, p.pendientes};
  std::vector<std::u16string> partes = enteras;
  bool cedio[kPendientes] = {};
  if (!cabe(Unir(partes))) {
    for (const int i : {kMovimiento, kMotivo, kConfirmado}) {
      if (enteras[i].empty()) continue;
      cedio[i] = true;
      partes[i].clear();
      if (!cabe(Unir(partes))) continue;
      // Without it the line fits: as much of it as still fits, by halves, as a measure
      // grows with the letters.
      size_t cabenHasta = 0, noCabe = enteras[i].size();
      while (noCabe - cabenHasta > 1) {
        const size_t medio = (cabenHasta + noCabe) / 2;
        partes[i] = Acortado(enteras[i], medio);
        if (cabe(Unir(partes)))
          cabenHasta = medio;
        else
          noCabe = medio;
      }
      partes[i] = Acortado(enteras[i], cabenHasta);
      break;
    }
  }
  Linea l;
  l.texto = Unir(partes);
  l.color = p.pendientes.empty() ? kColorLinea : kColorLineaPendientes;
  if (cedio[kConfirmado] || cedio[kMotivo]) l.tooltip = Unir(p.confirmado, p.motivo);
  if (cedio[kMovimiento]) l.tooltip = Unir(l.tooltip, u"VENTA " + p.movimiento);
  if (!p.pendientes.empty()) l.tooltip = Unir(l.tooltip, p.pendientes + u": " + p.archivoDiario);
  return l;
}

std::u16string_view TextoDe(Accion accion) {
  switch (accion) {
    case Accion::Actualizar:
      return u"&Actualizar ahora";
    case Accion::Preferencias:
      return u"&Preferencias\u2026";
    case Accion::Historial:
      return u"&Historial\u2026";
    case Accion::Cotizaciones:
      // "C" is the journal menu's "Copiar".
      return u"C&otizaciones\u2026";
    case Accion::Calculadora:
      // "C" is the journal box's "Copiar", in the same menu.
      return u"Ca&lculadora\u2026";
    case Accion::AcercaDe:
      return u"Acerca &de";
    case Accion::Mostrar:
      return u"&Mostrar";
    case Accion::Salir:
      return u"&Salir";
    case Accion::Copiar:
      return u"&Copiar";
    case Accion::SeleccionarTodo:
      return u"Seleccionar &todo";
    case Accion::Separador:
      break;
  }
  return u"";
}

std::u16string SinAcceso(std::u16string_view texto) {
  std::u16string r;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == u'&' && i + 1 < texto.size()) ++i;
    r += texto[i];
  }
  return r;
}

namespace {

std::u16string_view Atajo(Accion a) {
  switch (a) {
    case Accion::Actualizar:
      return u"F5";
    case Accion::Copiar:
      return u"Ctrl+C";
    case Accion::SeleccionarTodo:
      return u"Ctrl+A";
    default:
      return u"";
  }
}

EntradaMenu Entrada(Accion a) {
  return {a, TextoDe(a), Atajo(a)};
}

// The menu with "Cotizaciones…" right after "Historial…".
std::vector<EntradaMenu> ConCotizaciones(std::vector<EntradaMenu> m) {
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it->accion == Accion::Historial) {
      m.insert(it + 1, Entrada(Accion::Cotizaciones));
      break;
    }
  return m;
}

}  // namespace

const std::vector<EntradaMenu>& MenuVentana(bool conCotizaciones) {
  static const std::vector<EntradaMenu> menu = {
      Entrada(Accion::Actualizar),  Entrada(Accion::Preferencias), Entrada(Accion::Historial),
      Entrada(Accion::Calculadora), Entrada(Accion::Separador),    Entrada(Accion::AcercaDe)};
  static const std::vector<EntradaMenu> con = ConCotizaciones(menu);
  return conCotizaciones ? con : menu;
}

const std::vector<EntradaMenu>& MenuDiario(bool conCotizaciones) {
  auto hacer = [](bool otras) {
    std::vector<EntradaMenu> m = {Entrada(Accion::Copiar), Entrada(Accion::SeleccionarTodo),
                                  Entrada(Accion::Separador)};
    // The journal is 40 % of the window: its menu offers the program's actions too.
    for (const EntradaMenu& e : MenuVentana(otras))
      if (e.accion != Accion::Separador) m.push_back(e);
    return m;
  };
  static const std::vector<EntradaMenu> menu = hacer(false), con = hacer(true);
  return conCotizaciones ? con : menu;
}

const std::vector<EntradaMenu>& MenuBandeja(bool conCotizaciones) {
  static const std::vector<EntradaMenu> menu = {
      Entrada(Accion::Mostrar),   Entrada(Accion::Actualizar),  Entrada(Accion::Preferencias),
      Entrada(Accion::Historial), Entrada(Accion::Calculadora), Entrada(Accion::Separador),
      Entrada(Accion::Salir)};
  static const std::vector<EntradaMenu> con = ConCotizaciones(menu);
  return conCotizaciones ? con : menu;
}

TextosAcercaDe AcercaDe(std::u16string_view version, std::u16string_view carpetaDatos,
                        std::u16string_view pagina) {
  return {u"Acerca de Cambiolo",
          u"Cambiolo",
          std::u16string(version),
          u"La cotización del dólar, compra y venta, con cada cambio anotado.",
          std::u16string(kCredito),
          u"Datos: " + plataforma::TextoVisible(carpetaDatos),
          u"Página: " + plataforma::DesdeUtf8(plataforma::DireccionParaMensaje(
                            plataforma::Utf8(std::u16string(pagina))))};
}

AlCerrar DecidirCierre(bool delUsuario, bool seguirEnBandeja, bool hayBandeja) {
  return delUsuario && seguirEnBandeja && hayBandeja ? AlCerrar::OcultarEnBandeja
                                                     : AlCerrar::Terminar;
}

AlPulsarBandeja DecidirPulsacionBandeja(bool visible, bool minimizada) {
  return visible && !minimizada ? AlPulsarBandeja::Ocultar : AlPulsarBandeja::Mostrar;
}

AnteOtroArranque DecidirOtroArranque(bool ocultaEnBandeja) {
  return ocultaEnBandeja ? AnteOtroArranque::MostrarVentana : AnteOtroArranque::Nada;
}

namespace {

// The part of `a` inside `b`; empty (0 × 0) when they do not meet.
Rectangulo Comun(const Rectangulo& a, const Rectangulo& b) {
  const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  const int derecha = std::min(a.x + a.ancho, b.x + b.ancho);
  const int abajo = std::min(a.y + a.alto, b.y + b.alto);
  if (derecha <= x || abajo <= y) return {};
  return {x, y, derecha - x, abajo - y};
}

// Whether the screens together cover `r`: every cell of the grid their edges cut it
// into lies on one of them (screens may touch, overlap or leave gaps).
bool Cubierto(const Rectangulo& r, const std::vector<Rectangulo>& pantallas) {
  std::vector<int> xs = {r.x, r.x + r.ancho}, ys = {r.y, r.y + r.alto};
  for (const Rectangulo& p : pantallas) {
    for (const int x : {p.x, p.x + p.ancho})
      if (x > r.x && x < r.x + r.ancho) xs.push_back(x);
    for (const int y : {p.y, p.y + p.alto})
      if (y > r.y && y < r.y + r.alto) ys.push_back(y);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
      const Rectangulo celda{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      if (std::none_of(pantallas.begin(), pantallas.end(),
                       [&](const Rectangulo& p) { return Comun(celda, p) == celda; }))
        return false;
    }
  return true;
}

// The start of a span `largo` long moved inside [desde, desde + sitio) as little as it
// takes; one longer than the room starts with it, so that the caption stays in view.
int Dentro(int inicio, int largo, int desde, int sitio) {
  return std::max(desde, std::min(inicio, desde + sitio - largo));
}

}  // namespace

std::optional<Rectangulo> LugarDeLaVentana(const Rectangulo& guardado,
                                           const std::vector<Rectangulo>& pantallas) {
  if (Cubierto(guardado, pantallas)) return guardado;
  const Rectangulo* mejor = nullptr;
  int64_t mayor = 0;
  for (const Rectangulo& p : pantallas) {
    const Rectangulo c = Comun(guardado, p);
    const int64_t area = static_cast<int64_t>(c.ancho) * c.alto;
    if (area > mayor) {
      mayor = area;
      mejor = &p;
    }
  }
  if (!mejor) return std::nullopt;
  return Rectangulo{Dentro(guardado.x, guardado.ancho, mejor->x, mejor->ancho),
                    Dentro(guardado.y, guardado.alto, mejor->y, mejor->alto), guardado.ancho,
                    guardado.alto};
}

}  // namespace cotizador::nucleo::presentacion
