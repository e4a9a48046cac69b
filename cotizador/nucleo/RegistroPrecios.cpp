#include "RegistroPrecios.h"

#include "Defines_u.h"
#include "Diario.h"
#include "Extraccion.h"
#include "Funcion_u.h"
#include "archivos.h"
#include "cadenas.h"
#include "errores.h"
#include "perfil.h"
#include "texto.h"

namespace {

constexpr char kSeccion[] = "CONFIG";

struct Datos {
  const char* clave;
  const char16_t* nombre;
  bool suena;
};

constexpr Datos DatosDe(Precio p) {
  return p == Precio::Compra ? Datos{"COMPRA", u"COMPRA", false} : Datos{"VENTA", u"VENTA", true};
}

std::u16string Numero(int32_t v) {
  return plataforma::DesdeUtf8(std::to_string(v));
}

}  // namespace

RegistroPrecios::RegistroPrecios(DependenciasRegistro dependencias, VistaPrecios& vista)
    : dep_(std::move(dependencias)),
      vista_(vista),
      ini_(dep_.carpetaDatos + plataforma::kSeparador + u"Cambiolo.ini"),
      memo_(dep_.carpetaDatos + plataforma::kSeparador + u"memo.txt") {}

void RegistroPrecios::Cargar() {
  switch (plataforma::TipoDeEntrada(memo_)) {
    case plataforma::TipoEntrada::Ninguna:
      break;
    case plataforma::TipoEntrada::Archivo:
      try {
        diario_ = TextoDiarioDesdeBytes(LeerArchivo(memo_));
      } catch (...) {
        diarioIlegible_ = true;
        throw;
      }
      vista_.MostrarDiario(diario_);
      break;
    case plataforma::TipoEntrada::Carpeta:
    case plataforma::TipoEntrada::Otra:
      // A folder, a pipe or a device where the journal goes is no journal that can be
      // read, and a rewrite must not replace it: new lines stay in the box.
      diarioIlegible_ = true;
      throw plataforma::Error("El diario \"" + plataforma::Utf8(memo_) +
                              "\" no es un archivo común: no se lee ni se escribe, y las "
                              "líneas nuevas quedan solo en esta ventana.");
  }
  compra_ = plataforma::LeerEnteroPerfil(ini_, kSeccion, "COMPRA", 0);
  venta_ = plataforma::LeerEnteroPerfil(ini_, kSeccion, "VENTA", 0);
}

void RegistroPrecios::Fijar(Precio precio, int32_t v) {
  const Datos d = DatosDe(precio);
  int32_t& campo = precio == Precio::Compra ? compra_ : venta_;
  if (v != campo) {
    plataforma::EscribirCadenaPerfil(ini_, kSeccion, d.clave, std::to_string(v));
    AgregarMemo(FormatearFechaHora(u"dd/mm hh:mm", dep_.reloj->Ahora()) + u" " + d.nombre + u" " +
                Numero(campo) + u" -> " + Numero(v));
    if (d.suena && dep_.sonido)
      dep_.sonido->Reproducir(dep_.carpetaDatos + plataforma::kSeparador + u"Cambiolo.wav");
  }
  campo = v;
  vista_.MostrarPrecio(precio, v);
}

void RegistroPrecios::LeerPrecios(std::u16string_view pagina) {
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
  vista_.MostrarLectura(lectura);
}

void RegistroPrecios::AgregarMemo(const std::u16string& linea) {
  const std::u16string agregado = AgregadoAlDiario(diario_, linea);
  diario_ += agregado;
  vista_.AgregarAlDiario(agregado);

  if (diarioIlegible_) {
    // The file holds lines this run never saw: rewriting it from the box would lose
    // them. Read it again; until that works, only ever add to it.
    lineasSinArchivo_.push_back(linea);
    if (plataforma::ExisteArchivo(memo_)) {
      std::string bytes;
      try {
        bytes = LeerArchivo(memo_);
      } catch (...) {
        std::string cola;
        for (const auto& l : lineasSinArchivo_) cola += plataforma::AAnsi(l + u"\r\n");
        if (plataforma::AgregarAArchivo(memo_, cola)) lineasSinArchivo_.clear();
        return;
      }
      std::u16string texto = TextoDiarioDesdeBytes(bytes);
      for (const auto& l : lineasSinArchivo_) texto += AgregadoAlDiario(texto, l);
      diario_ = std::move(texto);
      vista_.MostrarDiario(diario_);
    }
    lineasSinArchivo_.clear();
    diarioIlegible_ = false;
  }
  GrabarArchivo(memo_, diario_);
}
