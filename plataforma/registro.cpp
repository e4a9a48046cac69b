#include "registro.h"

#include <cerrno>

#include "archivos.h"
#include "errores.h"
#include "registro_cerrojo.h"
#include "registro_formato.h"
#include "texto.h"

namespace plataforma {

// ---- Hive text format ----

namespace {

constexpr std::u16string_view kCabecera = u"Windows Registry Editor Version 5.00";

char16_t PlegarCaso(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  // Latin-1 lower-case letters sit 0x20 above their capitals, except the division sign
  // and y with diaeresis, whose capital lies elsewhere.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  return c;
}

bool EsAlta(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool EsBaja(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

bool SurrogadosBienFormados(std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (EsAlta(s[i]) && i + 1 < s.size() && EsBaja(s[i + 1]))
      ++i;
    else if (EsAlta(s[i]) || EsBaja(s[i]))
      return false;
  }
  return true;
}

bool Blanco(char16_t c) {
  return c == u' ' || c == u'\t';
}

std::u16string_view Recortar(std::u16string_view s) {
  while (!s.empty() && Blanco(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blanco(s.back())) s.remove_suffix(1);
  return s;
}

bool EmpiezaSinCaso(std::u16string_view s, std::u16string_view prefijo) {
  return s.size() >= prefijo.size() && IgualSinCaso(s.substr(0, prefijo.size()), prefijo);
}

int DigitoHex(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A number of 1 to `maximo` hex digits, or -1.
int64_t NumeroHex(std::u16string_view s, size_t maximo) {
  if (s.empty() || s.size() > maximo) return -1;
  int64_t n = 0;
  for (char16_t c : s) {
    int d = DigitoHex(c);
    if (d < 0) return -1;
    n = n * 16 + d;
  }
  return n;
}

class Analizador {
 public:
  explicit Analizador(std::u16string texto) : texto_(std::move(texto)) {}

  ContenidoColmena Analizar() {
    ContenidoColmena r;
    SeccionColmena* actual = nullptr;
    bool cabecera = false;
    std::u16string_view linea;
    while (SiguienteLinea(linea)) {
      // A value continued over several lines is reported at its first line.
      lineaEnFalta_ = numero_;
      textoEnFalta_ = linea;
      linea = Recortar(linea);
      if (linea.empty() || linea.front() == u';') continue;
      if (!cabecera) {
        if (linea != kCabecera)
          Fallar("not a registry file (expected \"" + Utf8(kCabecera) + "\")");
        cabecera = true;
      } else if (linea.front() == u'[') {
        actual = &r.Crear(RutaSeccion(linea));
      } else if (linea.front() == u'"' || linea.front() == u'@') {
        if (!actual) Fallar("value outside any [key] section");
        LineaValor(linea, *actual);
      } else {
        Fallar("neither a [key] section nor a \"name\"=value line");
      }
    }
    return r;
  }

 private:
  bool SiguienteLinea(std::u16string_view& linea) {
    if (pos_ >= texto_.size()) return false;
    size_t fin = texto_.find(u'\n', pos_);
    if (fin == std::u16string::npos) fin = texto_.size();
    linea = std::u16string_view(texto_).substr(pos_, fin - pos_);
    if (!linea.empty() && linea.back() == u'\r') linea.remove_suffix(1);
    pos_ = fin + 1;
    ++numero_;
    return true;
  }

  [[noreturn]] void Fallar(const std::string& motivo) const {
    throw ErrorColmena(u"", lineaEnFalta_, std::u16string(textoEnFalta_), motivo);
  }

  std::u16string RutaSeccion(std::u16string_view linea) const {
    if (linea.back() != u']') Fallar("a [key] line must end with ']'");
    std::u16string_view ruta = linea.substr(1, linea.size() - 2);
    // "[-key]" deletes a key when a file is imported; a hive only holds what exists.
    if (!ruta.empty() && ruta.front() == u'-') Fallar("key deletion has no place in a hive");
    if (ruta.empty() || ruta.front() == u'\\' || ruta.back() == u'\\' ||
        ruta.find(u"\\\\") != std::u16string_view::npos)
      Fallar("malformed key path");
    // Lines end at LF only, so a lone CR can sit inside one; no written line can hold
    // it, and a hive that could not be written back would block every later write.
    if (ruta.find(u'\r') != std::u16string_view::npos)
      Fallar("a key path cannot hold a line break");
    return std::u16string(ruta);
  }

  // A quoted text with the \\ and \" escapes; `s` is left after the closing quote.
  std::u16string TextoEntreComillas(std::u16string_view& s) const {
    std::u16string r;
    size_t i = 1;
    for (; i < s.size() && s[i] != u'"'; ++i) {
      if (s[i] == u'\\') {
        if (i + 1 >= s.size() || (s[i + 1] != u'\\' && s[i + 1] != u'"'))
          Fallar("only \\\\ and \\\" may follow a backslash in a quoted text");
        ++i;
      }
      r += s[i];
    }
    if (i >= s.size()) Fallar("quoted text without its closing quote");
    s.remove_prefix(i + 1);
    return r;
  }

  void LineaValor(std::u16string_view linea, SeccionColmena& seccion) {
    std::u16string nombre;
    if (linea.front() == u'@')
      linea.remove_prefix(1);
    else
      nombre = TextoEntreComillas(linea);
    if (nombre.find(u'\r') != std::u16string::npos) Fallar("a value name cannot hold a line break");
    linea = Recortar(linea);
    if (linea.empty() || linea.front() != u'=') Fallar("'=' expected after the value name");
    linea = Recortar(linea.substr(1));
    seccion.Poner(nombre, Datos(linea));
  }

  ValorRegistro Datos(std::u16string_view datos) {
    ValorRegistro v;
    if (!datos.empty() && datos.front() == u'"') {
      v.tipo = TipoValor::Texto;
      v.texto = TextoEntreComillas(datos);
      if (!Recortar(datos).empty()) Fallar("text after the closing quote");
      return v;
    }
    if (EmpiezaSinCaso(datos, u"dword:")) {
      int64_t n = NumeroHex(Recortar(datos.substr(6)), 8);
      if (n < 0) Fallar("dword: needs 1 to 8 hex digits");
      v.tipo = TipoValor::Dword;
      v.numero = static_cast<uint64_t>(n);
      return v;
    }
    if (EmpiezaSinCaso(datos, u"hex")) return DatosHex(datos.substr(3));
    if (datos == u"-") Fallar("value deletion has no place in a hive");
    Fallar("unknown value data");
  }

  ValorRegistro DatosHex(std::u16string_view resto) {
    int64_t tipo = 3;  // plain "hex:" is binary data
    if (!resto.empty() && resto.front() == u'(') {
      size_t cierre = resto.find(u')');
      if (cierre == std::u16string_view::npos) Fallar("hex( without ')'");
      tipo = NumeroHex(resto.substr(1, cierre - 1), 8);
      resto.remove_prefix(cierre + 1);
    }
    if (resto.empty() || resto.front() != u':') Fallar("':' expected after hex");
    std::string bytes = Bytes(resto.substr(1));

    ValorRegistro v;
    switch (tipo) {
      case 1:
        v.tipo = TipoValor::Texto;
        v.texto = TextoUtf16(bytes, true);
        break;
      case 2:
        v.tipo = TipoValor::TextoExpandible;
        v.texto = TextoUtf16(bytes, true);
        break;
      case 3:
        v.tipo = TipoValor::Binario;
        v.binario = std::move(bytes);
        break;
      case 4:
      case 0xb: {
        const size_t ancho = tipo == 4 ? 4 : 8;
        if (bytes.size() != ancho)
          Fallar("hex(" + std::to_string(tipo) + ") needs " + std::to_string(ancho) + " bytes");
        v.tipo = tipo == 4 ? TipoValor::Dword : TipoValor::Qword;
        for (size_t i = ancho; i-- > 0;)
          v.numero = (v.numero << 8) | static_cast<unsigned char>(bytes[i]);
        break;
      }
      case 7: {
        v.tipo = TipoValor::ListaTextos;
        // Each text ends with a zero character; an empty text ends the list.
        std::u16string todo = TextoUtf16(bytes, false);
        size_t i = 0;
        while (i < todo.size()) {
          size_t cero = todo.find(u'\0', i);
          if (cero == std::u16string::npos) cero = todo.size();
          if (cero == i) break;
          v.lista.push_back(todo.substr(i, cero - i));
          i = cero + 1;
        }
        break;
      }
      default:
        Fallar("value type hex(" + std::to_string(tipo) + ") is not supported");
    }
    return v;
  }

  // Comma-separated hex bytes; a line ending with '\' goes on in the next one.
  std::string Bytes(std::u16string_view primera) {
    std::u16string todo(Recortar(primera));
    while (!todo.empty() && todo.back() == u'\\') {
      todo.pop_back();
      std::u16string_view siguiente;
      if (!SiguienteLinea(siguiente)) Fallar("hex data continued past the end of the file");
      todo += Recortar(siguiente);
    }
    std::string r;
    std::u16string_view s = Recortar(todo);
    if (s.empty()) return r;
    for (;;) {
      size_t coma = s.find(u',');
      int64_t b = NumeroHex(Recortar(s.substr(0, coma)), 2);
      if (b < 0) Fallar("hex data must be bytes of 1 or 2 hex digits separated by commas");
      r += static_cast<char>(b);
      if (coma == std::u16string_view::npos) break;
      s.remove_prefix(coma + 1);
    }
    return r;
  }

  // UTF-16LE bytes; `sinCeroFinal` drops the terminating zero character.
  std::u16string TextoUtf16(const std::string& bytes, bool sinCeroFinal) const {
    if (bytes.size() % 2 != 0) Fallar("UTF-16 text with an odd number of bytes");
    std::u16string r;
    for (size_t i = 0; i < bytes.size(); i += 2)
      r += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (sinCeroFinal && !r.empty() && r.back() == u'\0') r.pop_back();
    return r;
  }

  std::u16string texto_;
  size_t pos_ = 0;
  size_t numero_ = 0;
  size_t lineaEnFalta_ = 0;
  std::u16string_view textoEnFalta_;
};

// The first line of UTF-8 bytes that does not decode, as ErrorColmena names it.
[[noreturn]] void FallarUtf8(std::string_view bytes) {
  size_t numero = 0;
  for (size_t pos = 0; pos <= bytes.size();) {
    size_t fin = bytes.find('\n', pos);
    if (fin == std::string_view::npos) fin = bytes.size();
    std::string_view linea = bytes.substr(pos, fin - pos);
    ++numero;
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
    const std::u16string texto = DesdeUtf8(linea);
    if (Utf8(texto) != linea) throw ErrorColmena(u"", numero, texto, "invalid UTF-8");
    pos = fin + 1;
  }
  throw ErrorColmena(u"", 0, u"", "invalid UTF-8");
}

std::u16string Decodificar(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0) throw ErrorColmena(u"", 0, u"", "UTF-16 with an odd length");
    std::u16string r;
    for (size_t i = 0; i < bytes.size(); i += 2)
      r += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (!SurrogadosBienFormados(r)) throw ErrorColmena(u"", 0, u"", "invalid UTF-16");
    return r;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::u16string r = DesdeUtf8(bytes);
  // Bytes that are not UTF-8 would come back as U+FFFD and be lost at the next write.
  if (Utf8(r) != bytes) FallarUtf8(bytes);
  return r;
}

// ---- Writing ----

bool CabeEnLinea(std::u16string_view s) {
  return s.find_first_of(u"\r\n") == std::u16string_view::npos && SurrogadosBienFormados(s);
}

std::string Hex2(unsigned char b) {
  static const char kDigitos[] = "0123456789abcdef";
  return {kDigitos[b >> 4], kDigitos[b & 0xF]};
}

std::string Entrecomillado(std::u16string_view s) {
  std::u16string r = u"\"";
  for (char16_t c : s) {
    if (c == u'\\' || c == u'"') r += u'\\';
    r += c;
  }
  r += u'"';
  return Utf8(r);
}

std::string BytesUtf16(std::u16string_view s) {
  std::string r;
  for (char16_t c : s) {
    r += static_cast<char>(c & 0xFF);
    r += static_cast<char>(c >> 8);
  }
  return r;
}

// "hex(t):" data wrapped as registry exports do, within 80 columns with a trailing
// "\" and two blanks of indent, so long values stay readable in an editor.
void EscribirHex(std::string& salida, std::string linea, const char* tipo, std::string_view bytes) {
  linea += tipo;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string pieza = Hex2(static_cast<unsigned char>(bytes[i]));
    if (i + 1 < bytes.size()) pieza += ',';
    if (i > 0 && linea.size() + pieza.size() + 1 > 80) {
      salida += linea + "\\\n";
      linea = "  ";
    }
    linea += pieza;
  }
  salida += linea + "\n";
}

void EscribirValor(std::string& salida, const ValorConNombre& v) {
  if (!CabeEnLinea(v.nombre))
    throw ErrorRegistro("A value name cannot hold line breaks: '" + Utf8(v.nombre) + "'");
  std::string linea = (v.nombre.empty() ? std::string("@") : Entrecomillado(v.nombre)) + "=";
  const ValorRegistro& d = v.valor;
  switch (d.tipo) {
    case TipoValor::Texto:
      // A quoted text cannot carry line breaks or zero characters; hex(1) holds any text.
      if (CabeEnLinea(d.texto) && d.texto.find(u'\0') == std::u16string::npos)
        salida += linea + Entrecomillado(d.texto) + "\n";
      else
        EscribirHex(salida, linea, "hex(1):", BytesUtf16(d.texto + u'\0'));
      break;
    case TipoValor::TextoExpandible:
      EscribirHex(salida, linea, "hex(2):", BytesUtf16(d.texto + u'\0'));
      break;
    case TipoValor::Dword: {
      std::string n;
      for (int i = 3; i >= 0; --i) n += Hex2(static_cast<unsigned char>(d.numero >> (8 * i)));
      salida += linea + "dword:" + n + "\n";
      break;
    }
    case TipoValor::Qword: {
      std::string b;
      for (int i = 0; i < 8; ++i) b += static_cast<char>(d.numero >> (8 * i));
      EscribirHex(salida, linea, "hex(b):", b);
      break;
    }
    case TipoValor::Binario:
      EscribirHex(salida, linea, "hex:", d.binario);
      break;
    case TipoValor::ListaTextos: {
      std::u16string todo;
      for (const auto& t : d.lista) todo += t + u'\0';
      todo += u'\0';
      EscribirHex(salida, linea, "hex(7):", BytesUtf16(todo));
      break;
    }
  }
}

std::string MensajeColmena(const std::u16string& archivo, size_t linea, const std::string& motivo) {
  std::string r = archivo.empty() ? "Registry file" : "Registry file \"" + Utf8(archivo) + "\"";
  if (linea > 0) r += " line " + std::to_string(linea);
  return r + ": " + motivo;
}

}  // namespace

ErrorColmena::ErrorColmena(std::u16string archivo, size_t linea, std::u16string textoLinea,
                           std::string motivo)
    : ErrorRegistro(MensajeColmena(archivo, linea, motivo)),
      archivo_(std::move(archivo)),
      linea_(linea),
      textoLinea_(std::move(textoLinea)),
      motivo_(std::move(motivo)) {}

bool IgualSinCaso(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (PlegarCaso(a[i]) != PlegarCaso(b[i])) return false;
  return true;
}

const ValorConNombre* SeccionColmena::Buscar(std::u16string_view nombre) const {
  for (const auto& v : valores)
    if (IgualSinCaso(v.nombre, nombre)) return &v;
  return nullptr;
}

void SeccionColmena::Poner(std::u16string_view nombre, const ValorRegistro& valor) {
  for (auto& v : valores) {
    if (IgualSinCaso(v.nombre, nombre)) {
      v.valor = valor;
      return;
    }
  }
  valores.push_back({std::u16string(nombre), valor});
}

bool SeccionColmena::Quitar(std::u16string_view nombre) {
  for (auto it = valores.begin(); it != valores.end(); ++it) {
    if (IgualSinCaso(it->nombre, nombre)) {
      valores.erase(it);
      return true;
    }
  }
  return false;
}

SeccionColmena* ContenidoColmena::Buscar(std::u16string_view ruta) {
  for (auto& s : secciones)
    if (IgualSinCaso(s.ruta, ruta)) return &s;
  return nullptr;
}

bool ContenidoColmena::Existe(std::u16string_view ruta) const {
  for (const auto& s : secciones) {
    std::u16string_view r = s.ruta;
    if (IgualSinCaso(r, ruta)) return true;
    if (r.size() > ruta.size() && r[ruta.size()] == u'\\' &&
        IgualSinCaso(r.substr(0, ruta.size()), ruta))
      return true;
  }
  return false;
}

SeccionColmena& ContenidoColmena::Crear(std::u16string_view ruta) {
  if (SeccionColmena* s = Buscar(ruta)) return *s;
  secciones.push_back({std::u16string(ruta), {}});
  return secciones.back();
}

ContenidoColmena AnalizarColmena(std::string_view bytes) {
  return Analizador(Decodificar(bytes)).Analizar();
}

std::string SerializarColmena(const ContenidoColmena& contenido) {
  std::string r = Utf8(kCabecera) + "\n\n";
  for (const auto& s : contenido.secciones) {
    if (!CabeEnLinea(s.ruta))
      throw ErrorRegistro("A key path cannot hold line breaks: '" + Utf8(s.ruta) + "'");
    r += "[" + Utf8(s.ruta) + "]\n";
    for (const auto& v : s.valores) EscribirValor(r, v);
    r += "\n";
  }
  return r;
}

// ---- Keys over the hive files ----

namespace {

std::u16string NombreRaiz(Colmena colmena) {
  return colmena == Colmena::UsuarioActual ? u"HKEY_CURRENT_USER" : u"HKEY_USERS\\.DEFAULT";
}

// "Software\korvex" or "\Software\korvex"; nothing for an empty part ("a\\b", "a\").
std::optional<std::u16string> NormalizarRuta(std::u16string_view ruta) {
  if (!ruta.empty() && ruta.front() == u'\\') ruta.remove_prefix(1);
  if (!ruta.empty() && (ruta.front() == u'\\' || ruta.back() == u'\\' ||
                        ruta.find(u"\\\\") != std::u16string_view::npos))
    return std::nullopt;
  return std::u16string(ruta);
}

std::u16string RutaEnColmena(Colmena colmena, const std::u16string& ruta) {
  return ruta.empty() ? NombreRaiz(colmena) : NombreRaiz(colmena) + u"\\" + ruta;
}

// The hive as stored; nothing when there is no file yet. Throws ErrorColmena when a
// file is there but cannot be read or understood: such a hive must never be replaced.
std::optional<ContenidoColmena> LeerColmena(Colmena colmena) {
  const std::u16string archivo = RutaColmena(colmena);
  if (archivo.empty()) throw ErrorRegistro("No folder for the registry (HOME is not set)");
  if (!ExisteArchivo(archivo)) {
    if (ExisteCarpeta(archivo)) throw ErrorColmena(archivo, 0, u"", "a folder, not a file");
    return std::nullopt;
  }
  std::string bytes;
  try {
    bytes = LeerBytes(archivo);
  } catch (const Error& e) {
    throw ErrorColmena(archivo, 0, u"", e.what());
  }
  try {
    return AnalizarColmena(bytes);
  } catch (const ErrorColmena& e) {
    throw ErrorColmena(archivo, e.Linea(), e.TextoLinea(), e.Motivo());
  }
}

// Creates the folder and its missing parents.
bool CrearCarpetas(const std::u16string& carpeta) {
  if (carpeta.empty()) return false;
  if (ExisteCarpeta(carpeta)) return true;
  const size_t pos = carpeta.rfind(kSeparador);
  if (pos != std::u16string::npos && pos > 0 && !CrearCarpetas(carpeta.substr(0, pos)))
    return false;
  const int e = CrearCarpeta(carpeta);
  return e == 0 || (e == EEXIST && ExisteCarpeta(carpeta));
}

// The hive's folder, created when missing.
void AsegurarCarpeta(const std::u16string& archivo) {
  const size_t pos = archivo.rfind(kSeparador);
  if (pos == std::u16string::npos || !CrearCarpetas(archivo.substr(0, pos)))
    throw ErrorRegistro("Cannot write the registry file \"" + Utf8(archivo) + "\"");
}

void GuardarColmena(Colmena colmena, const ContenidoColmena& contenido) {
  const std::u16string archivo = RutaColmena(colmena);
  const std::string texto = SerializarColmena(contenido);
  AsegurarCarpeta(archivo);
  if (!ReemplazarArchivo(archivo, texto))
    throw ErrorRegistro("Cannot write the registry file \"" + Utf8(archivo) + "\"");
}

// A text value as programs see it: up to its first zero character.
std::u16string HastaCero(const std::u16string& texto) {
  return texto.substr(0, texto.find(u'\0'));
}

// One change made on the hive as it is now, so that changes made since this key was
// opened (by hand, by another process or another key object) are kept; the hive's
// lock keeps other processes' changes out until the change is written.
template <typename F>
auto Modificar(Colmena colmena, F&& cambio) {
  const std::u16string archivo = RutaColmena(colmena);
  if (archivo.empty()) throw ErrorRegistro("No folder for the registry (HOME is not set)");
  AsegurarCarpeta(archivo);
  CerrojoColmena cerrojo(archivo);
  ContenidoColmena contenido = LeerColmena(colmena).value_or(ContenidoColmena{});
  return cambio(contenido);
}

}  // namespace

std::optional<ClaveRegistro> ClaveRegistro::Abrir(Colmena colmena, std::u16string_view ruta,
                                                  bool crear) {
  try {
    std::optional<std::u16string> relativa = NormalizarRuta(ruta);
    if (!relativa) return std::nullopt;
    if (crear) return Crear(colmena, *relativa);
    std::optional<ContenidoColmena> contenido = LeerColmena(colmena);
    // The hive's root key always exists, as it does on Windows.
    if (relativa->empty() || (contenido && contenido->Existe(RutaEnColmena(colmena, *relativa))))
      return ClaveRegistro(colmena, *relativa);
    return std::nullopt;
  } catch (const ErrorRegistro&) {
    return std::nullopt;
  }
}

ClaveRegistro ClaveRegistro::Crear(Colmena colmena, std::u16string_view ruta) {
  std::optional<std::u16string> relativa = NormalizarRuta(ruta);
  if (!relativa) throw ErrorRegistro("Malformed key path '" + Utf8(ruta) + "'");
  const std::u16string completa = RutaEnColmena(colmena, *relativa);
  // Most opens find the key there already; those neither write nor wait for the lock.
  std::optional<ContenidoColmena> contenido = LeerColmena(colmena);
  if (relativa->empty() || (contenido && contenido->Existe(completa)))
    return ClaveRegistro(colmena, *relativa);
  Modificar(colmena, [&](ContenidoColmena& c) {
    if (c.Existe(completa)) return;
    c.Crear(completa);
    GuardarColmena(colmena, c);
  });
  return ClaveRegistro(colmena, *relativa);
}

std::vector<std::pair<std::u16string, ValorRegistro>> ValoresDeClave(Colmena colmena,
                                                                     std::u16string_view ruta) {
  std::vector<std::pair<std::u16string, ValorRegistro>> r;
  std::optional<std::u16string> relativa = NormalizarRuta(ruta);
  if (!relativa) return r;
  std::optional<ContenidoColmena> contenido = LeerColmena(colmena);
  if (!contenido) return r;
  if (const SeccionColmena* s = contenido->Buscar(RutaEnColmena(colmena, *relativa)))
    for (const auto& v : s->valores) r.emplace_back(v.nombre, v.valor);
  return r;
}

std::optional<ValorRegistro> ClaveRegistro::Leer(std::u16string_view nombre) const {
  std::optional<ContenidoColmena> contenido = LeerColmena(colmena_);
  if (!contenido) return std::nullopt;
  const SeccionColmena* seccion = contenido->Buscar(RutaEnColmena(colmena_, ruta_));
  if (!seccion) return std::nullopt;
  const ValorConNombre* v = seccion->Buscar(nombre);
  if (!v) return std::nullopt;
  return v->valor;
}

std::u16string ClaveRegistro::LeerTexto(std::u16string_view nombre) const {
  std::optional<ValorRegistro> v = Leer(nombre);
  if (!v) return u"";
  if (v->tipo != TipoValor::Texto && v->tipo != TipoValor::TextoExpandible)
    throw ErrorRegistro("Invalid data type for '" + Utf8(nombre) + "'");
  return HastaCero(v->texto);
}

void ClaveRegistro::Escribir(std::u16string_view nombre, const ValorRegistro& valor) {
  Modificar(colmena_, [&](ContenidoColmena& c) {
    c.Crear(RutaEnColmena(colmena_, ruta_)).Poner(nombre, valor);
    GuardarColmena(colmena_, c);
  });
}

void ClaveRegistro::EscribirTexto(std::u16string_view nombre, std::u16string_view texto) {
  ValorRegistro v;
  v.tipo = TipoValor::Texto;
  v.texto = texto;
  Escribir(nombre, v);
}

bool ClaveRegistro::Borrar(std::u16string_view nombre) {
  try {
    return Modificar(colmena_, [&](ContenidoColmena& c) {
      SeccionColmena* s = c.Buscar(RutaEnColmena(colmena_, ruta_));
      if (!s || !s->Quitar(nombre)) return false;
      GuardarColmena(colmena_, c);
      return true;
    });
  } catch (const ErrorRegistro&) {
    return false;
  }
}

// ---- The settings module's store ----

namespace {

bool EsPalabra(std::u16string_view texto, std::initializer_list<std::u16string_view> lista) {
  for (auto p : lista)
    if (IgualSinCaso(texto, p)) return true;
  return false;
}

}  // namespace

std::u16string AlmacenRegistro::RutaCompleta(std::u16string_view subruta) const {
  std::u16string_view raiz = raiz_;
  while (!raiz.empty() && raiz.back() == u'\\') raiz.remove_suffix(1);
  while (!subruta.empty() && subruta.front() == u'\\') subruta.remove_prefix(1);
  if (subruta.empty()) return std::u16string(raiz);
  if (raiz.empty()) return std::u16string(subruta);
  return std::u16string(raiz) + u"\\" + std::u16string(subruta);
}

namespace {

// The stored value, or nothing when it cannot be read for any reason: readers of the
// store fall back to their default.
std::optional<ValorRegistro> LeerDelAlmacen(const std::u16string& ruta,
                                            std::u16string_view nombre) {
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, ruta, false);
  if (!clave) return std::nullopt;
  try {
    return clave->Leer(nombre);
  } catch (const ErrorRegistro&) {
    return std::nullopt;
  }
}

ClaveRegistro AbrirParaEscribir(const std::u16string& ruta) {
  auto clave = ClaveRegistro::Abrir(Colmena::UsuarioActual, ruta, true);
  if (!clave) throw ErrorRegistro("Failed to create key " + Utf8(ruta));
  return *clave;
}

}  // namespace

int32_t AlmacenRegistro::LeerEntero(std::u16string_view subruta, std::u16string_view nombre,
                                    int32_t defecto) const {
  auto v = LeerDelAlmacen(RutaCompleta(subruta), nombre);
  if (!v || v->tipo != TipoValor::Dword) return defecto;
  return static_cast<int32_t>(static_cast<uint32_t>(v->numero));
}

std::u16string AlmacenRegistro::LeerTexto(std::u16string_view subruta, std::u16string_view nombre,
                                          std::u16string_view defecto) const {
  auto v = LeerDelAlmacen(RutaCompleta(subruta), nombre);
  if (!v || (v->tipo != TipoValor::Texto && v->tipo != TipoValor::TextoExpandible))
    return std::u16string(defecto);
  return HastaCero(v->texto);
}

bool AlmacenRegistro::LeerBooleano(std::u16string_view subruta, std::u16string_view nombre,
                                   bool defecto) const {
  auto v = LeerDelAlmacen(RutaCompleta(subruta), nombre);
  if (!v) return defecto;
  if (v->tipo == TipoValor::Dword || v->tipo == TipoValor::Qword) return v->numero != 0;
  if (v->tipo != TipoValor::Texto && v->tipo != TipoValor::TextoExpandible) return defecto;
  const std::u16string texto = HastaCero(v->texto);
  if (EsPalabra(texto, {u"TRUE", u"YES", u"Y"})) return true;
  if (EsPalabra(texto, {u"FALSE", u"NO", u"N"})) return false;
  return defecto;
}

void AlmacenRegistro::EscribirEntero(std::u16string_view subruta, std::u16string_view nombre,
                                     int32_t valor) {
  ValorRegistro v;
  v.tipo = TipoValor::Dword;
  v.numero = static_cast<uint32_t>(valor);
  AbrirParaEscribir(RutaCompleta(subruta)).Escribir(nombre, v);
}

void AlmacenRegistro::EscribirTexto(std::u16string_view subruta, std::u16string_view nombre,
                                    std::u16string_view valor) {
  AbrirParaEscribir(RutaCompleta(subruta)).EscribirTexto(nombre, valor);
}

void AlmacenRegistro::EscribirBooleano(std::u16string_view subruta, std::u16string_view nombre,
                                       bool valor) {
  EscribirTexto(subruta, nombre, valor ? u"TRUE" : u"FALSE");
}

}  // namespace plataforma
