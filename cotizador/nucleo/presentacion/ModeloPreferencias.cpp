/*
 * Carries preferences between the store and a form: the constructor loads `campos` and `otras`,
 * the window edits them in place, and Aceptar() checks them and writes them back through
 * Guardar(). Comprobar() judges a typed field for two callers: Guardar() refuses by it, and
 * Editado() withdraws that refusal by it. The page check runs beside this path: Probar() notes the
 * address and a progress text, a callback puts the result in its place, and Prueba() decides
 * whether it still applies. Filas() and Activo() are worked out from the present state at each
 * call, so their answers can change after an edit or a finished check.
 */
#include "cotizador/nucleo/presentacion/ModeloPreferencias.h"

#include <algorithm>
#include <exception>

#include "cotizador/nucleo/OtrasCotizaciones.h"
#include "cotizador/nucleo/PruebaPagina.h"
#include "cotizador/nucleo/ReglasAviso.h"
#include "cotizador/nucleo/ValoresAlmacen.h"
#include "plataforma/almacen_registro.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/direccion_http.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo::presentacion {

namespace {

// The blanks a typed address may carry at either end: Unicode's white space, as a text
// field pasted into holds it.
bool EsBlanco(char16_t c) {
  // Zero-width characters are not in the list: the range stops at U+200A, so a U+200B at the end
  // of an address is kept and goes on to the address check.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The result is a view into the caller's string, which must outlive it; callers that keep the text
// copy it into a u16string. Text made of blanks alone comes back empty, which the dialog takes as
// the build's address.
std::u16string_view SinBlancosAlosLados(std::u16string_view s) {
  while (!s.empty() && EsBlanco(s.front())) s.remove_prefix(1);
  while (!s.empty() && EsBlanco(s.back())) s.remove_suffix(1);
  return s;
}

// The address rule is the fetch's own: what the dialog takes, the fetch can request.
bool DireccionValida(std::u16string_view direccion) {
  return plataforma::AnalizarDireccionHTTP(plataforma::Utf8(direccion)).has_value();
}

// A failure's own words, fit to show after the dialog's sentence.
std::u16string Motivo(const std::exception& e) {
  return plataforma::TextoVisible(plataforma::DesdeUtf8(e.what()));
}

}  // namespace

std::optional<plataforma::ProgramaInicio> InicioDeCambiolo() {
  if (!plataforma::InicioSesionDisponible()) return std::nullopt;
  // The installed entry's id (recursos/linux/cambiolo.desktop), so that desktops take
  // the autostart entry for the same program.
  return plataforma::ProgramaInicio{u"cambiolo", u"Cambiolo",
                                    u"Cotización del dólar: compra y venta",
                                    plataforma::RutaPrograma()};
}

std::u16string TextoPeriodo(int minutos) {
  return minutos == 1 ? u"1 minuto" : plataforma::Numero(minutos) + u" minutos";
}

// Takes the average of the strongest and weakest channel. A fill of 0x202020 gives (32 + 32 + 1) /
// 2 = 32 and gets the light red; 0xF0F0F0 gives 240 and gets the dark one.
uint32_t ColorError(uint32_t fondo) {
  const uint32_t r = (fondo >> 16) & 0xFF, g = (fondo >> 8) & 0xFF, b = fondo & 0xFF;
  // The fill's lightness as HSL has it, rounded: below the middle is a dark theme.
  const uint32_t claridad = (std::max({r, g, b}) + std::min({r, g, b}) + 1) / 2;
  // The rounding matters at the boundary: pure blue, 0x0000FF, gives (255 + 0 + 1) / 2 = 128 and
  // counts as light, where 127 would have made it dark.
  return claridad < 128 ? 0xFF8A80 : 0xB00000;
}

// `opciones` is moved from in the initializer list, so the body must read `opciones_`.
ModeloPreferencias::ModeloPreferencias(plataforma::AlmacenRegistro& almacen,
                                       OpcionesPreferencias opciones)
    : almacen_(almacen), opciones_(std::move(opciones)), entorno_(DireccionDelEntorno()) {
  const AjustesAviso ajustes = LeerAjustesAviso(almacen_);
  campos.direccion = DireccionGuardada(almacen_);
  campos.avisos = ajustes.activo;
  campos.umbral = TextoUmbral(ajustes.umbralDecimas);
  campos.niveles = TextoNiveles(ajustes.niveles);
  campos.minutos = LeerMinutosRefresco(almacen_);
  // Worked out before `campos.inicioSesion`, which depends on it. The test of `opciones_.inicio`
  // comes first in both expressions because an empty optional must not be dereferenced.
  inicioApagado_ = opciones_.inicio && plataforma::InicioApagadoEnElSistema(*opciones_.inicio);
  // Turned off there, the program does not start with the session, entry or none.
  campos.inicioSesion =
      opciones_.inicio && !inicioApagado_ && plataforma::IniciaConSesion(*opciones_.inicio);
  campos.seguirEnBandeja = LeerSeguirEnBandeja(almacen_);
  campos.ajustarRegional = LeerAjustarRegional(almacen_);
  // Kept beside the editable copy as the baseline Guardar() compares with to tell whether the list
  // was changed.
  otrasLeidas_ = LeerOtrasCotizaciones(almacen_).cotizaciones;
  otras = EdicionCotizaciones(otrasLeidas_);
  // With either function empty `probador_` stays null, and that alone takes the button out of
  // Filas(), turns Activo(Control::Probar) false and makes Probar() do nothing.
  if (opciones_.obtener && opciones_.encolar)
    probador_ = std::make_unique<ProbadorPagina>(opciones_.obtener, opciones_.encolar);
}

// Defined here, not in the header, because destroying the unique_ptr needs the full ProbadorPagina
// type, which the header only declares.
ModeloPreferencias::~ModeloPreferencias() = default;

void ModeloPreferencias::Probar(std::function<void()> cambio) {
  if (!probador_) return;
  // Stored without its outer blanks, as Prueba() compares it, so adding a space around the address
  // later does not discard the result.
  probada_ = std::u16string(SinBlancosAlosLados(campos.direccion));
  // An empty field stands for the build's address, which saving it would put in force.
  const std::u16string direccion = probada_.empty() ? DireccionDeFabrica() : probada_;
  // Set before the check starts, so that it replaces an earlier result and cannot overwrite the
  // new one.
  prueba_ = {u"Probando " +
                 plataforma::TextoVisible(plataforma::DesdeUtf8(
                     plataforma::DireccionParaMensaje(plataforma::Utf8(direccion), 100))) +
                 u"…",
             false, true};
  // The result is stored before `cambio` runs, so the window can call Prueba() or Filas() from
  // inside it. An empty `cambio` is allowed.
  probador_->Probar(direccion, [this, cambio = std::move(cambio)](const ResultadoPrueba& r) {
    std::u16string texto;
    for (const std::u16string& linea : r.Lineas()) texto += (texto.empty() ? u"" : u"\n") + linea;
    prueba_ = {texto, r.Codigo() != 0, false};
    if (cambio) cambio();
  });
}

// The progress text shows even if the address is edited meanwhile. A finished result is hidden,
// not erased: typing the probed address again brings it back.
EstadoPrueba ModeloPreferencias::Prueba() const {
  // A result is of the address it was asked for; another one typed since is not told by it.
  if (!prueba_.probando && probada_ != SinBlancosAlosLados(campos.direccion)) return {};
  return prueba_;
}

std::vector<FilaPreferencias> ModeloPreferencias::Filas() const {
  std::vector<FilaPreferencias> filas;
  // The reference points into the vector and may dangle once the next row is added, so finish
  // filling one row before asking for another.
  auto fila = [&](Control control) -> FilaPreferencias& {
    FilaPreferencias& nueva = filas.emplace_back();
    nueva.control = control;
    return nueva;
  };
  // A text field: its label, what it shows while empty, and what it is called aloud.
  auto campo = [&](Control control, std::u16string etiqueta, std::u16string indicacion,
                   std::u16string nombre, std::u16string descripcion) {
    auto& f = fila(control);
    f.etiqueta = std::move(etiqueta);
    f.indicacion = std::move(indicacion);
    f.nombreAccesible = std::move(nombre);
    f.descripcionAccesible = std::move(descripcion);
  };
  campo(Control::Direccion, u"Página de la cotización:", u"la de fábrica",
        u"Página de la cotización", u"Vacía: la dirección de fábrica");
  // filas.back() is the address row here; a row added between that call and this block would
  // receive the button instead.
  if (probador_) {
    filas.back().boton = u"&Probar";
    filas.back().consejoBoton =
        u"Trae una vez esta página y dice si da los precios, sin guardarla.";
  }
  auto& prueba = fila(Control::Prueba);
  prueba.nombreAccesible = u"Resultado de la prueba de la página";
  prueba.texto = Prueba().texto;
  prueba.visible = !prueba.texto.empty();

  auto& entorno = fila(Control::Entorno);
  entorno.visible = entorno_.has_value();
  if (entorno_) entorno.texto = u"Mientras CAMBIOLO_URL esté definida se usa " + *entorno_ + u".";

  auto& periodo = fila(Control::Periodo);
  periodo.etiqueta = u"Actualizar cada:";
  // Named by its label's words: a list read by its value alone ("5 minutos") says not
  // what it sets.
  periodo.nombreAccesible = u"Actualizar cada";

  auto& avisos = fila(Control::Avisos);
  avisos.todoElAncho = true;
  avisos.texto = u"Avisar en el escritorio cuando cambie un precio";

  campo(Control::Umbral, u"Solo si se mueve al menos (%):", u"cualquier cambio",
        u"Movimiento mínimo en porcentaje", u"Vacío o 0: cualquier cambio avisa");
  campo(Control::Niveles, u"o si cruza los precios:", u"por ejemplo 1000;1100",
        u"Precios cuyo cruce avisa", u"Números enteros separados por punto y coma");

  auto& inicio = fila(Control::InicioSesion);
  inicio.todoElAncho = true;
  // Tested before `opciones_.inicio`, since the flag can only be set when that has a value; in the
  // other order this text would never show.
  if (inicioApagado_) {
    inicio.texto = u"Iniciar con la sesión (desactivado en las aplicaciones de inicio)";
    inicio.consejo =
        u"Se desactivó en la lista de aplicaciones de inicio del sistema (el Administrador de "
        u"tareas o la Configuración); solo allí se vuelve a activar.";
    inicio.descripcionAccesible = inicio.consejo;
  } else if (opciones_.inicio) {
    inicio.texto = u"Iniciar con la sesión";
    inicio.consejo = plataforma::UbicacionInicioSesion(*opciones_.inicio);
  } else {
    inicio.texto = u"Iniciar con la sesión (no disponible aquí)";
  }

  auto& bandeja = fila(Control::SeguirEnBandeja);
  bandeja.todoElAncho = true;
  // Without a tray it is kept as stored, for a desktop with one; here closing ends the
  // program.
  bandeja.texto = opciones_.hayBandeja
                      ? u"Al cerrar, seguir en la bandeja"
                      : u"Al cerrar, seguir en la bandeja (este escritorio no tiene bandeja)";

  auto& regional = fila(Control::AjustarRegional);
  regional.todoElAncho = true;
  regional.texto = u"Ajustar la configuración regional al iniciar";
  regional.consejo =
      u"Al iniciar, el programa fija para el usuario y para el sistema el punto decimal, la "
      u"coma de miles, la hora HH:mm:ss y el punto y coma entre elementos de una lista. Sin "
      u"marcar, la configuración regional queda como esté. Rige desde el próximo inicio.";
  regional.descripcionAccesible = regional.consejo;
  return filas;
}

bool ModeloPreferencias::Activo(Control control) const {
  switch (control) {
    case Control::Umbral:
    case Control::Niveles:
      return campos.avisos;
    // Guardar() relies on this answer before it dereferences `opciones_.inicio`, so the
    // has_value() test must stay part of it.
    case Control::InicioSesion:
      return opciones_.inicio.has_value() && !inicioApagado_;
    case Control::SeguirEnBandeja:
      return opciones_.hayBandeja;
    case Control::Probar:
      return probador_ && !prueba_.probando;
    default:
      return true;
  }
}

std::optional<ErrorPreferencias> ModeloPreferencias::Comprobar(Control control) const {
  switch (control) {
    case Control::Direccion: {
      // An empty address passes, being the way to ask for the build's own; blanks are dropped just
      // as Guardar() drops them, so what is checked is what gets stored.
      const std::u16string direccion(SinBlancosAlosLados(campos.direccion));
      if (!direccion.empty() && !DireccionValida(direccion))
        return ErrorPreferencias{
            Control::Direccion,
            u"La dirección debe empezar con https:// (o http://) y nombrar un sitio."};
      break;
    }
    case Control::Umbral:
      if (!UmbralDesdeTexto(campos.umbral))
        return ErrorPreferencias{
            Control::Umbral,
            u"El movimiento mínimo es un porcentaje de 0 a 100, con coma o punto decimal (por "
            u"ejemplo 1,5)."};
      break;
    case Control::Niveles:
      if (!NivelesDesdeTexto(campos.niveles))
        return ErrorPreferencias{
            Control::Niveles, u"Los precios se escriben como números enteros separados por ';'."};
      break;
    default:
      break;
  }
  return std::nullopt;
}

bool ModeloPreferencias::Editado(Control control) {
  // An error without a field never equals a control, which is why a failed save outlasts edits.
  // With a refusal on Umbral, an edit of Niveles changes nothing, while an Umbral that now parses
  // clears it.
  if (!error_ || error_->campo != control || Comprobar(control)) return false;
  error_.reset();
  return true;
}

std::optional<ErrorPreferencias> ModeloPreferencias::Aceptar() {
  // Assigned on success too, when it is empty, so an earlier refusal is cleared.
  error_ = Guardar();
  return error_;
}

std::optional<ErrorPreferencias> ModeloPreferencias::Guardar() {
  // Checking comes before the first write, so a refused field leaves the store untouched. The
  // first field at fault in this order is the one reported.
  for (const Control c : {Control::Direccion, Control::Umbral, Control::Niveles})
    if (auto error = Comprobar(c)) return error;
  const std::u16string direccion(SinBlancosAlosLados(campos.direccion));
  // Parsed from the same `campos` the loop has just accepted, which is what allows both optionals
  // to be dereferenced below without another test.
  const auto umbral = UmbralDesdeTexto(campos.umbral);
  const auto niveles = NivelesDesdeTexto(campos.niveles);
  if (auto e = otras.Comprobar()) return ErrorPreferencias{std::nullopt, e->texto, *e};
  AjustesAviso ajustes;
  ajustes.activo = campos.avisos;
  ajustes.umbralDecimas = *umbral;
  ajustes.niveles = *niveles;
  // A throw skips the remaining writes and the session entry, and nothing here undoes the writes
  // before it. The next Aceptar() goes through them again from the start.
  try {
    GuardarDireccion(almacen_, direccion);
    GuardarAjustesAviso(almacen_, ajustes);
    GuardarMinutosRefresco(almacen_, campos.minutos);
    // Without a tray the box is disabled, and its value is not written.
    if (Activo(Control::SeguirEnBandeja)) GuardarSeguirEnBandeja(almacen_, campos.seguirEnBandeja);
    GuardarAjustarRegional(almacen_, campos.ajustarRegional);
    // Only a list the user changed is written: keys edited by hand stay as they are.
    if (const auto lista = otras.ParaGuardar(); lista != otrasLeidas_) {
      GuardarOtrasCotizaciones(almacen_, lista);
      // Updated only after the write succeeds: if it throws, the list still differs from the
      // baseline and the next attempt writes it again.
      otrasLeidas_ = lista;
    }
  } catch (const std::exception& e) {
    return ErrorPreferencias{std::nullopt,
                             u"No se pudieron guardar las preferencias: " + Motivo(e)};
  }
  // Compared with the entry as it is now, not as it was when the dialog opened. This comes after
  // the store, so a failure here is reported with the other preferences already saved, and has its
  // own message.
  if (Activo(Control::InicioSesion) &&
      campos.inicioSesion != plataforma::IniciaConSesion(*opciones_.inicio)) {
    try {
      plataforma::FijarInicioConSesion(*opciones_.inicio, campos.inicioSesion);
    } catch (const std::exception& e) {
      return ErrorPreferencias{std::nullopt,
                               u"No se pudo cambiar el inicio con la sesión: " + Motivo(e)};
    }
  }
  return std::nullopt;
}

}  // namespace cotizador::nucleo::presentacion
