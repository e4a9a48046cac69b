#include "cotizador/nucleo/presentacion/VentanaPrincipal.h"

#include "plataforma/cadenas.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo::presentacion {

namespace {

std::u16string Unir(const std::u16string& a, const std::u16string& b) {
  return a.empty() ? b : b.empty() ? a : a + u" \u00B7 " + b;
}

}  // namespace

Linea ComponerLinea(const PartesLinea& p, const std::function<bool(std::u16string_view)>& cabe) {
  Linea l;
  l.texto = Unir(Unir(p.confirmado, p.movimiento), p.pendientes);
  const bool entra = cabe(l.texto);
  if (!entra) l.texto = Unir(p.confirmado, p.pendientes);
  l.color = p.pendientes.empty() ? kColorLinea : kColorLineaPendientes;
  if (!p.pendientes.empty()) l.tooltip = p.pendientes + u": " + p.archivoDiario;
  if (!entra && !p.movimiento.empty()) l.tooltip = Unir(u"VENTA " + p.movimiento, l.tooltip);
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

}  // namespace

const std::vector<EntradaMenu>& MenuVentana() {
  static const std::vector<EntradaMenu> menu = {
      Entrada(Accion::Actualizar), Entrada(Accion::Preferencias), Entrada(Accion::Historial),
      Entrada(Accion::Separador), Entrada(Accion::AcercaDe)};
  return menu;
}

const std::vector<EntradaMenu>& MenuDiario() {
  static const std::vector<EntradaMenu> menu = [] {
    std::vector<EntradaMenu> m = {Entrada(Accion::Copiar), Entrada(Accion::SeleccionarTodo),
                                  Entrada(Accion::Separador)};
    // The journal is 40 % of the window: its menu offers the program's actions too.
    for (const EntradaMenu& e : MenuVentana())
      if (e.accion != Accion::Separador) m.push_back(e);
    return m;
  }();
  return menu;
}

const std::vector<EntradaMenu>& MenuBandeja() {
  static const std::vector<EntradaMenu> menu = {
      Entrada(Accion::Mostrar),   Entrada(Accion::Actualizar), Entrada(Accion::Preferencias),
      Entrada(Accion::Historial), Entrada(Accion::Separador),  Entrada(Accion::Salir)};
  return menu;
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

bool LugarEnPantalla(int x, int y, const std::vector<Rectangulo>& pantallas) {
  for (const Rectangulo& r : pantallas)
    if (r.Contiene(x + 20, y + 10)) return true;
  return false;
}

}  // namespace cotizador::nucleo::presentacion
