/*
 * Turns the text of a registry export into a hive in memory and back. Reading first decodes the
 * bytes to UTF-16, then a parser walks the text line by line; its main loop and its hex reader
 * share one position, because hex data pulls in its own continuation lines. Writing goes through
 * the sections in order and picks for each value a form that can hold it: quoted text, dword or
 * wrapped hex bytes. Unreadable input ends in ErrorColmena, and a key path or value name that fits
 * on no line ends in ErrorRegistro.
 */
#include "plataforma/registro_formato.h"

#include <utility>

#include "plataforma/cadenas.h"
#include "plataforma/errores.h"
#include "plataforma/texto.h"

namespace plataforma {

namespace {

// The parser wants this line exactly, case included, and the writer puts it first.
constexpr std::u16string_view kCabecera = u"Windows Registry Editor Version 5.00";

bool EsAlta(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool EsBaja(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// True when every high surrogate is followed by a low one and no low one stands alone: D83D DE00
// passes, D83D at the end fails. A lone surrogate has no valid UTF-8 form, so it could not be
// written and read back.
bool SurrogadosBienFormados(std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    // The pair is stepped over as one; otherwise its low half would be met alone on the next turn
    // and refused.
    if (EsAlta(s[i]) && i + 1 < s.size() && EsBaja(s[i + 1]))
      ++i;
    else if (EsAlta(s[i]) || EsBaja(s[i]))
      return false;
  }
  return true;
}

bool EmpiezaSinCaso(std::u16string_view s, std::u16string_view prefijo) {
  return s.size() >= prefijo.size() && IgualSinCasoLatin1(s.substr(0, prefijo.size()), prefijo);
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
    // Callers allow at most 8 digits, so the largest result is FFFFFFFF, which fits and leaves -1
    // free to mean failure. `1f` gives 1 * 16 + 15 = 31.
    n = n * 16 + d;
  }
  return n;
}

// Good for one parse, as the position is not rewound. The line views point into `texto_`, which
// must stay unchanged while the parse runs.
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
      // Saved before trimming, so that an error shows the line with its indent.
      textoEnFalta_ = linea;
      linea = Recortar(linea);
      // Skipped before the header test, so comments may stand above the header, and a text of
      // nothing but such lines gives an empty hive.
      if (linea.empty() || linea.front() == u';') continue;
      if (!cabecera) {
        if (linea != kCabecera)
          Fallar("not a registry file (expected \"" + Utf8(kCabecera) + "\")");
        cabecera = true;
      } else if (linea.front() == u'[') {
        // Values go to this section until the next [key] line. The pointer is renewed at each
        // Crear, so none from before the hive grew is used afterwards.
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
  // Gives the next line without its line break. A final LF opens no extra empty line: after "a\n"
  // `pos_` is 2, the size of the text, and the next call returns false.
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

  // Never returns, which lets Datos and the type switch in DatosHex end on it without a value.
  [[noreturn]] void Fallar(const std::string& motivo) const {
    throw ErrorColmena(u"", lineaEnFalta_, std::u16string(textoEnFalta_), motivo);
  }

  std::u16string RutaSeccion(std::u16string_view linea) const {
    // A lone `[` fails here too, so below the line has at least two characters and `size() - 2`
    // cannot wrap around.
    if (linea.back() != u']') Fallar("a [key] line must end with ']'");
    std::u16string_view ruta = linea.substr(1, linea.size() - 2);
    // "[-key]" deletes a key when a file is imported; a hive only holds what exists.
    if (!ruta.empty() && ruta.front() == u'-') Fallar("key deletion has no place in a hive");
    // Each of these tests finds an empty part in the path, as in `\a`, `a\` or a doubled backslash
    // in the middle.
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
    // Index 0 is the opening quote, which the callers have already seen.
    size_t i = 1;
    for (; i < s.size() && s[i] != u'"'; ++i) {
      if (s[i] == u'\\') {
        if (i + 1 >= s.size() || (s[i + 1] != u'\\' && s[i + 1] != u'"'))
          Fallar("only \\\\ and \\\" may follow a backslash in a quoted text");
        // Stepping past the backslash adds the escaped character as it is and keeps an escaped
        // quote from ending the text: `"a\"b"` gives a"b.
        ++i;
      }
      r += s[i];
    }
    if (i >= s.size()) Fallar("quoted text without its closing quote");
    s.remove_prefix(i + 1);
    return r;
  }

  void LineaValor(std::u16string_view linea, SeccionColmena& seccion) {
    // Stays empty for `@`, the key's default value; a quoted empty name means the same.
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
      // TextoEntreComillas has moved `datos` past the closing quote, so only blanks may be left.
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
      // The type number is hex as well: `hex(b)` is type 11. Empty parentheses give -1, which the
      // switch refuses as unsupported.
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
        // The lowest byte comes first in the data, so the number is built from the last byte back:
        // `d2,04,00,00` gives 0x4D2, which is 1234.
        for (size_t i = ancho; i-- > 0;)
          v.numero = (v.numero << 8) | static_cast<unsigned char>(bytes[i]);
        break;
      }
      case 7: {
        v.tipo = TipoValor::ListaTextos;
        // The zero characters stay in, because they mark where each text of the list ends.
        v.lista = TextosDeLista(TextoUtf16(bytes, false));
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
    // The backslash gives way to the trimmed next line, so `01,02,\` followed by an indented `03`
    // becomes `01,02,03`.
    while (!todo.empty() && todo.back() == u'\\') {
      todo.pop_back();
      std::u16string_view siguiente;
      if (!SiguienteLinea(siguiente)) Fallar("hex data continued past the end of the file");
      todo += Recortar(siguiente);
    }
    std::string r;
    std::u16string_view s = Recortar(todo);
    // `hex:` with nothing after it is a value of zero bytes; the loop below would refuse the empty
    // piece.
    if (s.empty()) return r;
    for (;;) {
      size_t coma = s.find(u',');
      int64_t b = NumeroHex(Recortar(s.substr(0, coma)), 2);
      if (b < 0) Fallar("hex data must be bytes of 1 or 2 hex digits separated by commas");
      r += static_cast<char>(b);
      if (coma == std::u16string_view::npos) break;
      // After a trailing comma nothing is left, and the next turn refuses that empty piece.
      s.remove_prefix(coma + 1);
    }
    return r;
  }

  // UTF-16LE bytes, as the registry stores text; `sinCeroFinal` drops the terminating
  // zero character.
  std::u16string TextoUtf16(const std::string& bytes, bool sinCeroFinal) const {
    if (bytes.size() % 2 != 0) Fallar("UTF-16 text with an odd number of bytes");
    std::u16string r = DesdeUtf16LE(bytes);
    // Drops one zero at most, the one BytesConCero adds, so a text that itself ends in a zero
    // character survives being written and read.
    if (sinCeroFinal && !r.empty() && r.back() == u'\0') r.pop_back();
    return r;
  }

  std::u16string texto_;
  size_t pos_ = 0;
  // Lines taken so far, continuation lines included.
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
    // Only valid UTF-8 comes back unchanged from decoding and encoding, so the first line that
    // differs is the one at fault.
    if (Utf8(texto) != linea) throw ErrorColmena(u"", numero, texto, "invalid UTF-8");
    pos = fin + 1;
  }
  throw ErrorColmena(u"", 0, u"", "invalid UTF-8");
}

std::u16string Decodificar(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0) throw ErrorColmena(u"", 0, u"", "UTF-16 with an odd length");
    std::u16string r = DesdeUtf16LE(bytes);
    // A lone surrogate let in here could not be written out as UTF-8 later.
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
  // A text value that fails this test is written as hex instead; for a value name or a key path
  // there is no other form, so the writer throws.
  return s.find_first_of(u"\r\n") == std::u16string_view::npos && SurrogadosBienFormados(s);
}

void AgregarHex2(std::string& salida, unsigned char b) {
  static const char kDigitos[] = "0123456789abcdef";
  salida += kDigitos[b >> 4];
  salida += kDigitos[b & 0xF];
}

void AgregarEntrecomillado(std::string& salida, std::u16string_view s) {
  std::u16string r;
  r.reserve(s.size() + 2);
  r += u'"';
  for (char16_t c : s) {
    if (c == u'\\' || c == u'"') r += u'\\';
    r += c;
  }
  r += u'"';
  salida += Utf8(r);
}

// UTF-16LE bytes of a text and its terminating zero character, as the registry
// stores text.
std::string BytesConCero(std::u16string_view texto) {
  std::string r = Utf16LE(texto);
  r.append(2, '\0');
  return r;
}

// "hex(t):" data wrapped as registry exports do, within 80 columns with a trailing
// "\" and two blanks of indent, so long values stay readable in an editor. `inicio`
// is where the value's line begins in `salida`.
void EscribirHex(std::string& salida, size_t inicio, const char* tipo, std::string_view bytes) {
  salida += tipo;
  size_t linea = inicio;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const size_t pieza = i + 1 < bytes.size() ? 3 : 2;
    // The extra 1 keeps a column for the backslash: with 76 columns used, 76 + 3 + 1 = 80 still
    // fits, with 77 the line breaks. The first byte stays on the name's line however long the name
    // is.
    if (i > 0 && salida.size() - linea + pieza + 1 > 80) {
      salida += "\\\n";
      linea = salida.size();
      salida += "  ";
    }
    AgregarHex2(salida, static_cast<unsigned char>(bytes[i]));
    if (pieza == 3) salida += ',';
  }
  salida += '\n';
}

void EscribirValor(std::string& salida, const ValorConNombre& v) {
  if (!CabeEnLinea(v.nombre))
    throw ErrorRegistro("A value name cannot hold line breaks: '" + Utf8(v.nombre) + "'");
  const size_t inicio = salida.size();
  if (v.nombre.empty())
    salida += '@';
  else
    AgregarEntrecomillado(salida, v.nombre);
  salida += '=';
  const ValorRegistro& d = v.valor;
  switch (d.tipo) {
    case TipoValor::Texto:
      // A quoted text cannot carry line breaks or zero characters; hex(1) holds any text.
      if (CabeEnLinea(d.texto) && d.texto.find(u'\0') == std::u16string::npos) {
        AgregarEntrecomillado(salida, d.texto);
        salida += '\n';
      } else {
        EscribirHex(salida, inicio, "hex(1):", BytesConCero(d.texto));
      }
      break;
    case TipoValor::TextoExpandible:
      // In quotes it would read back as Texto, so this type is written as hex even when it would
      // fit on a line.
      EscribirHex(salida, inicio, "hex(2):", BytesConCero(d.texto));
      break;
    case TipoValor::Dword:
      salida += "dword:";
      // Highest byte first, unlike the hex forms: 1234 is written as 000004d2. Bits above the low
      // 32 are not written.
      for (int i = 3; i >= 0; --i)
        AgregarHex2(salida, static_cast<unsigned char>(d.numero >> (8 * i)));
      salida += '\n';
      break;
    case TipoValor::Qword: {
      std::string b;
      // Lowest byte first, the order DatosHex expects.
      for (int i = 0; i < 8; ++i) b += static_cast<char>(d.numero >> (8 * i));
      EscribirHex(salida, inicio, "hex(b):", b);
      break;
    }
    case TipoValor::Binario:
      EscribirHex(salida, inicio, "hex:", d.binario);
      break;
    case TipoValor::ListaTextos: {
      // Each text gets its own zero and BytesConCero adds one that closes the list: `a` and `b`
      // become a, 0, b, 0, 0.
      std::u16string todo;
      for (const auto& t : d.lista) {
        todo += t;
        todo += u'\0';
      }
      EscribirHex(salida, inicio, "hex(7):", BytesConCero(todo));
      break;
    }
  }
}

}  // namespace

// Decoding covers the whole input before parsing starts, so an encoding fault near the end is
// reported ahead of a malformed line above it.
ContenidoColmena AnalizarColmena(std::string_view bytes) {
  return Analizador(Decodificar(bytes)).Analizar();
}

// A section without values is still written, so an empty key is kept. One bad name throws away the
// whole text, and the caller never gets half a hive.
std::string SerializarColmena(const ContenidoColmena& contenido) {
  std::string r = Utf8(kCabecera);
  r += "\n\n";
  for (const auto& s : contenido.Secciones()) {
    if (!CabeEnLinea(s.Ruta()))
      throw ErrorRegistro("A key path cannot hold line breaks: '" + Utf8(s.Ruta()) + "'");
    r += '[';
    r += Utf8(s.Ruta());
    r += "]\n";
    for (const auto& v : s.Valores()) EscribirValor(r, v);
    r += '\n';
  }
  return r;
}

}  // namespace plataforma
