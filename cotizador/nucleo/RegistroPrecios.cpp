#include "cotizador/nucleo/RegistroPrecios.h"

#include <array>
#include <map>

#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/nucleo/LineaDiario.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "plataforma/perfil.h"
#include "plataforma/reloj.h"
#include "plataforma/texto.h"

namespace cotizador::nucleo {

namespace {

constexpr char kSeccion[] = "CONFIG";

// The price's key in the settings file.
constexpr const char* Clave(Precio p) {
  return p == Precio::Compra ? "COMPRA" : "VENTA";
}

constexpr size_t Indice(Precio p) {
  return p == Precio::Compra ? 0 : 1;
}

// What the settings file holds of a price.
struct Guardado {
  enum class Estado { Ninguno, Ilegible, Valor } estado = Estado::Ninguno;
  int32_t valor = 0;
};

// A price's value is read when the file holds it as a whole number, once or every time
// alike; a value that is not a number, or two that differ (a key or a section written
// twice), cannot be read. A file that exists but cannot be read holds no value that
// can. No file, section or key: nothing held.
std::array<Guardado, 2> LeerGuardados(const std::u16string& ini) {
  std::array<Guardado, 2> r;
  std::optional<std::string> bytes;
  try {
    bytes = plataforma::LeerBytesSiExiste(ini);
  } catch (const plataforma::Error&) {
    for (auto& g : r) g.estado = Guardado::Estado::Ilegible;
    return r;
  }
  if (!bytes) return r;
  for (Precio p : {Precio::Compra, Precio::Venta}) {
    Guardado& g = r[Indice(p)];
    for (const std::string& texto : plataforma::ValoresEnPerfil(*bytes, kSeccion, Clave(p))) {
      const auto v = plataforma::EnteroEstricto(plataforma::DesdeAnsi(texto));
      if (!v || (g.estado == Guardado::Estado::Valor && g.valor != *v)) {
        g.estado = Guardado::Estado::Ilegible;
        break;
      }
      g = {Guardado::Estado::Valor, *v};
    }
  }
  return r;
}

// The last value the journal names for each price, from its end; nothing for a price
// it never names.
std::array<std::optional<int32_t>, 2> UltimosDelDiario(const Diario& diario) {
  std::array<std::optional<int32_t>, 2> ultimo;
  // From the end back, only as far as both prices' last lines.
  for (size_t k = 0; !(ultimo[0] && ultimo[1]); ++k) {
    const auto linea = diario.LineaDesdeElFinal(k);
    if (!linea) break;
    if (const auto l = LeerLineaDiario(*linea))
      if (auto& u = ultimo[Indice(l->precio)]; !u) u = l->ahora;
  }
  return ultimo;
}

}  // namespace

RegistroPrecios::RegistroPrecios(DependenciasRegistro dependencias, VistaPrecios& vista)
    : dep_(std::move(dependencias)),
      vista_(vista),
      ini_(dep_.carpetaDatos + plataforma::kSeparador + u"Cambiolo.ini"),
      memo_(dep_.carpetaDatos + plataforma::kSeparador + u"memo.txt"),
      pendiente_(dep_.carpetaDatos + plataforma::kSeparador + u"memo.pendiente.txt") {}

void RegistroPrecios::Cargar() {
  switch (plataforma::TipoDeEntrada(memo_)) {
    case plataforma::TipoEntrada::Ninguna:
      break;
    case plataforma::TipoEntrada::Archivo: {
      // A line cut by a run killed while it wrote it goes; the change it was for is
      // still in the settings file.
      plataforma::DeshacerAgregadoCortado(memo_);
      plataforma::ContenidoArchivo contenido;
      try {
        contenido = plataforma::LeerVersion(memo_);
      } catch (...) {
        // The prices are in the settings file, which is readable: left at 0, the first
        // refresh would record them again as changes from 0.
        diarioIlegible_ = true;
        CargarPrecios();
        throw;
      }
      diario_.Cargar(std::move(contenido.bytes));
      version_ = contenido.version;
      escritos_ = diario_.Bytes().size();
      vista_.MostrarDiario(diario_);
      break;
    }
    case plataforma::TipoEntrada::Carpeta:
    case plataforma::TipoEntrada::Otra:
      // A folder, a pipe or a device where the journal goes is no journal that can be
      // read, and a rewrite must not replace it: new lines stay in the box. It is no
      // journal file either, so the prices still load: left at 0, the first refresh
      // would record the stored prices again as changes from 0.
      diarioIlegible_ = true;
      CargarPrecios();
      throw plataforma::Error("El diario \"" + plataforma::Utf8(memo_) +
                              "\" no es un archivo común: no se lee ni se escribe, y las "
                              "líneas nuevas quedan solo en esta ventana.");
  }
  TomarPendientesGuardados();
  CargarPrecios();
  RecuperarCambios();
  GrabarPendientes();
}

// The lines a closing could not write, kept beside the journal, join it now, after the
// lines the file already has. A line the journal holds already is not added again,
// wherever it stands in it: a run ended after they reached the journal but before their
// file went, or a file that could not be removed (held by an editor, read-only), is
// found again at the next start, maybe after other lines were recorded. A line is added
// only as many times as the kept file holds it beyond the journal's copies.
void RegistroPrecios::TomarPendientesGuardados() {
  if (plataforma::TipoDeEntrada(pendiente_) != plataforma::TipoEntrada::Archivo) return;
  std::string bytes;
  try {
    bytes = plataforma::LeerBytes(pendiente_);
  } catch (...) {
    return;  // left as it is: a closing adds to it, a later start takes it
  }
  Diario guardadas;
  guardadas.Cargar(std::string_view(bytes));
  std::map<std::string_view, size_t> yaEnDiario;
  for (size_t i = 0; i < guardadas.Lineas(); ++i)
    if (!guardadas.Linea(i).empty()) yaEnDiario.emplace(guardadas.Linea(i), 0);
  pendientesTomados_ = true;
  if (yaEnDiario.empty()) return;  // GrabarPendientes removes the file, nothing being left
  for (size_t k = 0;; ++k) {
    const auto linea = diario_.LineaDesdeElFinal(k);
    if (!linea) break;
    if (const auto it = yaEnDiario.find(*linea); it != yaEnDiario.end()) ++it->second;
  }
  for (size_t i = 0; i < guardadas.Lineas(); ++i) {
    const std::string_view l = guardadas.Linea(i);
    if (l.empty()) continue;
    if (size_t& copias = yaEnDiario.at(l); copias > 0)
      --copias;
    else
      Anotar(plataforma::DesdeAnsi(l));
  }
}

// A change is recorded in the settings file first and in the journal after it: a run
// ended between the two leaves a price in the settings file that the journal never
// reached, and the next refresh would see no change to record. The journal's last value
// of each price is compared with the settings file's, and a line that differs is
// recorded now, marked as recovered, since when the change came is not known. A price
// the journal never names stands at 0 there, where its first change starts from: a run
// ended at its very first change leaves the settings file holding one price (the
// buying price is recorded first) and the journal naming neither, or the selling price
// unnamed. A settings file that holds both while the journal names neither is one whose
// journal was made anew (removed, emptied), which is no lost change; nor is a settings
// file made anew (a key missing), or a value that cannot be read.
void RegistroPrecios::RecuperarCambios() {
  if (diarioIlegible_) return;
  const auto ultimo = UltimosDelDiario(diario_);
  const auto guardado = LeerGuardados(ini_);
  const auto tiene = [&](Precio p) {
    return guardado[Indice(p)].estado == Guardado::Estado::Valor;
  };
  if (!ultimo[0] && !ultimo[1] && tiene(Precio::Compra) && tiene(Precio::Venta)) return;
  for (Precio p : {Precio::Compra, Precio::Venta}) {
    if (!tiene(p)) continue;
    const int32_t desde = ultimo[Indice(p)].value_or(0), valor = guardado[Indice(p)].valor;
    if (desde == valor) continue;
    LineaDiario l = LineaDeCambio(dep_.reloj->Ahora(), p, desde, valor);
    l.recuperada = true;
    Anotar(TextoLineaDiario(l));
  }
}

// A value that cannot be read is no evidence of a change: the price held is then the
// journal's last (0 when the journal never names it, or cannot be read), so that a
// page that did not move records nothing.
void RegistroPrecios::CargarPrecios() {
  const auto guardado = LeerGuardados(ini_);
  const auto ultimo =
      diarioIlegible_ ? std::array<std::optional<int32_t>, 2>{} : UltimosDelDiario(diario_);
  for (Precio p : {Precio::Compra, Precio::Venta}) {
    const Guardado& g = guardado[Indice(p)];
    std::optional<int32_t>& cargado = p == Precio::Compra ? compraCargada_ : ventaCargada_;
    cargado = g.estado == Guardado::Estado::Valor      ? std::optional<int32_t>(g.valor)
              : g.estado == Guardado::Estado::Ilegible ? ultimo[Indice(p)]
                                                       : std::nullopt;
    (p == Precio::Compra ? compra_ : venta_) = cargado.value_or(0);
  }
}

void RegistroPrecios::Fijar(Precio precio, int32_t v) {
  int32_t& campo = precio == Precio::Compra ? compra_ : venta_;
  if (v != campo) {
    plataforma::EscribirCadenaPerfil(ini_, kSeccion, Clave(precio), std::to_string(v));
    AgregarMemo(TextoLineaDiario(LineaDeCambio(dep_.reloj->Ahora(), precio, campo, v)));
    // Only the selling price's change is heard.
    if (precio == Precio::Venta && dep_.sonido)
      dep_.sonido->Reproducir(dep_.carpetaDatos + plataforma::kSeparador + u"Cambiolo.wav");
  }
  campo = v;
  vista_.MostrarPrecio(precio, v);
}

LecturaPagina RegistroPrecios::LeerPrecios(std::u16string_view pagina) {
  LecturaPagina lectura;
  for (Precio p : {Precio::Compra, Precio::Venta}) {
    const auto texto =
        ExtraerPrecio(pagina, p == Precio::Compra ? kMarcadorCompra : kMarcadorVenta);
    if (!texto) continue;
    const auto valor = plataforma::EnteroEstricto(*texto);
    // The page's text goes on to standard error: made visible here, since a zero
    // character in it would end what() there and its controls could drive a terminal.
    if (!valor)
      throw plataforma::ErrorConversion("'" + plataforma::Utf8(plataforma::TextoVisible(*texto)) +
                                        "' is not a valid integer value");
    const int32_t antes = p == Precio::Compra ? compra_ : venta_;
    Fijar(p, *valor);
    (p == Precio::Compra ? lectura.compra : lectura.venta) = PrecioLeido{antes, *valor};
  }
  return lectura;
}

void RegistroPrecios::AgregarMemo(const std::u16string& linea) {
  Anotar(linea);
  GrabarPendientes();
}

// The line joins the journal in memory and waits for the file.
void RegistroPrecios::Anotar(const std::u16string& linea) {
  const std::u16string agregado = diario_.Agregar(linea);
  pendientes_.push_back(linea);
  vista_.AgregarAlDiario(diario_, agregado);
}

bool RegistroPrecios::GrabarPendientes() {
  const bool grabadas = GrabarEnDiario();
  // The kept file goes only once its lines are in the journal, flushed.
  if (grabadas && pendientesTomados_) {
    if (plataforma::BorrarArchivoSO(pendiente_) || !plataforma::ExisteArchivo(pendiente_))
      pendientesTomados_ = false;
  }
  return grabadas;
}

bool RegistroPrecios::GuardarPendientes() {
  if (pendientes_.empty()) return true;
  std::string bytes;
  for (const auto& l : pendientes_) bytes += plataforma::AAnsi(l + u"\r\n");
  // Lines taken from the file are among these: they replace it. A file that was never
  // read holds lines these are not: they go after them.
  if (pendientesTomados_ ||
      plataforma::TipoDeEntrada(pendiente_) == plataforma::TipoEntrada::Ninguna)
    return plataforma::ReemplazarArchivo(pendiente_, bytes);
  return plataforma::AgregarAArchivo(pendiente_, bytes);
}

bool RegistroPrecios::GrabarEnDiario() {
  if (pendientes_.empty()) return true;
  if (diarioIlegible_ && !VolverALeerDiario()) return pendientes_.empty();
  for (int vez = 0; version_ && vez < 2; ++vez) {
    // The file is still the one last read or written here: only the new lines go in.
    switch (plataforma::AgregarSiEsLaVersion(memo_, diario_.Bytes().substr(escritos_), *version_)) {
      case plataforma::ResultadoAgregar::Agregado:
        escritos_ = diario_.Bytes().size();
        pendientes_.clear();
        return true;
      case plataforma::ResultadoAgregar::Fallo:
        return false;
      case plataforma::ResultadoAgregar::OtraVersion:
        // Another hand changed the file (a backup restored, an editor, a line added):
        // what it holds now is the journal, and the waiting lines go after it, tried
        // once more now and then at the next attempt. Only a file that is gone is
        // written again from what this run holds.
        if (plataforma::TipoDeEntrada(memo_) == plataforma::TipoEntrada::Ninguna) break;
        if (vez > 0 || !TomarDiarioDelArchivo()) return false;
        continue;
      case plataforma::ResultadoAgregar::Reemplazar:
        break;
    }
    break;
  }
  // A replace that fails leaves the file as it was, and with it what is known of it.
  const std::string_view bytes = diario_.Bytes();
  plataforma::VersionArchivo nueva;
  if (!plataforma::ReemplazarArchivo(memo_, bytes, &nueva)) return false;
  version_ = nueva;
  escritos_ = bytes.size();
  pendientes_.clear();
  return true;
}

// The journal becomes the file's as it is now, with the waiting lines after it, and
// the window shows it. False, changing nothing, when the file cannot be read, or
// changed again while it was read: the lines wait for the next attempt.
bool RegistroPrecios::TomarDiarioDelArchivo() {
  plataforma::ContenidoArchivo contenido;
  try {
    contenido = plataforma::LeerVersion(memo_);
  } catch (...) {
    return false;
  }
  if (!contenido.version) return false;
  JuntarConElArchivo(std::move(contenido));
  return true;
}

// The file's lines, then the waiting ones: the journal, as the window then shows it.
void RegistroPrecios::JuntarConElArchivo(plataforma::ContenidoArchivo&& contenido) {
  Diario juntos;
  juntos.Cargar(std::move(contenido.bytes));
  version_ = contenido.version;
  escritos_ = juntos.Bytes().size();
  for (const auto& l : pendientes_) juntos.Agregar(l);
  diario_ = std::move(juntos);
  vista_.MostrarDiario(diario_);
}

// The journal file could not be read at loading, so it holds lines this run never
// saw, and rewriting it from the box would lose them. Gives true once the file's lines
// and the waiting ones are one journal again (or there is no file any more); until
// then, the waiting lines are only ever added to the file.
bool RegistroPrecios::VolverALeerDiario() {
  if (plataforma::ExisteArchivo(memo_)) {
    plataforma::ContenidoArchivo contenido;
    try {
      contenido = plataforma::LeerVersion(memo_);
    } catch (...) {
      std::string cola;
      for (const auto& l : pendientes_) cola += plataforma::AAnsi(l + u"\r\n");
      if (plataforma::AgregarAArchivo(memo_, cola)) pendientes_.clear();
      return false;
    }
    JuntarConElArchivo(std::move(contenido));
  } else {
    version_.reset();
    escritos_ = 0;
  }
  diarioIlegible_ = false;
  return true;
}

std::optional<std::string_view> RegistroPrecios::BytesDelArchivoDiario() const {
  if (!version_ || escritos_ != diario_.Bytes().size()) return std::nullopt;
  if (plataforma::VersionDeArchivo(memo_) != version_) return std::nullopt;
  return diario_.Bytes();
}

}  // namespace cotizador::nucleo
