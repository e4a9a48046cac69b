#include "cotizador/nucleo/RegistroPrecios.h"

#include "cotizador/nucleo/Diario.h"
#include "cotizador/nucleo/Extraccion.h"
#include "cotizador/nucleo/LineaDiario.h"
#include "plataforma/archivos.h"
#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "plataforma/perfil.h"
#include "plataforma/reloj.h"
#include "plataforma/texto.h"

namespace nucleo {

namespace {

constexpr char kSeccion[] = "CONFIG";

// The price's key in the settings file.
constexpr const char* Clave(Precio p) {
  return p == Precio::Compra ? "COMPRA" : "VENTA";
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
        diarioIlegible_ = true;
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
// lines the file already has. A run ended after they reached the journal but before
// their file went leaves them at the journal's end already: they are not added twice.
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
  std::vector<std::string_view> lineas;
  for (size_t i = 0; i < guardadas.Lineas(); ++i)
    if (!guardadas.Linea(i).empty()) lineas.push_back(guardadas.Linea(i));
  pendientesTomados_ = true;
  // From the end back: a journal that ends with a break has an empty last line.
  const size_t vacia = diario_.LineaDesdeElFinal(0) == std::string_view() ? 1 : 0;
  bool yaEstan = !lineas.empty();
  for (size_t k = 0; yaEstan && k < lineas.size(); ++k)
    yaEstan = diario_.LineaDesdeElFinal(vacia + lineas.size() - 1 - k) == lineas[k];
  if (yaEstan) return;  // GrabarPendientes removes the file, nothing being left
  for (const auto& l : lineas) Anotar(plataforma::DesdeAnsi(l));
}

// A change is recorded in the settings file first and in the journal after it: a run
// ended between the two leaves a price in the settings file that the journal never
// reached, and the next refresh would see no change to record. The journal's last value
// of each price is compared with the settings file's, and a line that differs is
// recorded now, marked as recovered, since when the change came is not known. A price
// the journal never names, or that the settings file does not hold, is left alone: a
// journal or a settings file made anew is no lost change.
void RegistroPrecios::RecuperarCambios() {
  if (diarioIlegible_) return;
  std::optional<int32_t> ultimo[2];
  for (size_t k = 0; !(ultimo[0] && ultimo[1]); ++k) {
    const auto linea = diario_.LineaDesdeElFinal(k);
    if (!linea) break;
    if (const auto l = LeerLineaDiario(*linea))
      if (auto& u = ultimo[l->precio == Precio::Compra ? 0 : 1]; !u) u = l->ahora;
  }
  for (Precio p : {Precio::Compra, Precio::Venta}) {
    const auto& u = ultimo[p == Precio::Compra ? 0 : 1];
    const int32_t guardado = p == Precio::Compra ? compra_ : venta_;
    if (!u || *u == guardado || !plataforma::LeerCadenaPerfil(ini_, kSeccion, Clave(p))) continue;
    LineaDiario l = LineaDeCambio(dep_.reloj->Ahora(), p, *u, guardado);
    l.recuperada = true;
    Anotar(TextoLineaDiario(l));
  }
}

void RegistroPrecios::CargarPrecios() {
  compra_ = plataforma::LeerEnteroPerfil(ini_, kSeccion, "COMPRA", 0);
  venta_ = plataforma::LeerEnteroPerfil(ini_, kSeccion, "VENTA", 0);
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
    if (!valor)
      throw plataforma::ErrorConversion("'" + plataforma::Utf8(*texto) +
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

}  // namespace nucleo
