// Reading an HTTP/1.x answer from its raw bytes and decoding its body to text. No
// network here: the fetch feeds what it receives, and so can a fuzz target.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace red {

// Largest body accepted; a larger one is a failure rather than memory exhaustion.
inline constexpr std::size_t kLimiteCuerpoHTTP = 16u * 1024 * 1024;
// Largest status line plus header block accepted.
inline constexpr std::size_t kLimiteCabeceraHTTP = 64u * 1024;

struct RespuestaHTTP {
  int estado = 0;
  std::string lineaEstado;  // "HTTP/1.1 404 Not Found"
  // Fields of one name are grouped, each group in the order received.
  std::vector<std::pair<std::string, std::string>> cabeceras;
  std::string cuerpo;    // without transfer coding (chunks joined)
  std::u16string texto;  // the body decoded (see TextoCuerpo)

  // First value of the header, name compared without case; "" when absent.
  std::string Cabecera(std::string_view nombre) const;
};

// The request an answer is for: the answer to a CONNECT that opens a tunnel ends with
// its header, whatever it declares.
enum class Pedido { GET, CONNECT };

// Takes the bytes of one answer as they arrive. Content-Length, chunked coding and
// the connection's close all delimit the body. Interim 1xx answers other than 101
// are skipped; their bytes count towards the header limit of the final one. Raises
// ErrorRespuestaHTTP for bytes that are not an answer, an answer cut short, or one
// over the limits above, whatever the pieces the bytes come in.
class LectorRespuesta {
 public:
  explicit LectorRespuesta(Pedido pedido = Pedido::GET);
  ~LectorRespuesta();
  LectorRespuesta(const LectorRespuesta&) = delete;
  LectorRespuesta& operator=(const LectorRespuesta&) = delete;

  // True once the answer is complete; bytes after its end are ignored.
  bool Agregar(std::string_view bytes);
  // The connection closed: ends a body delimited by the close.
  void Cerrar();
  // The complete answer, its body decoded.
  RespuestaHTTP Tomar();

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

// Whole answer from its raw bytes followed by the connection's close.
RespuestaHTTP AnalizarRespuesta(std::string_view bytes);

// The body decoded by the charset of the Content-Type header, or for an HTML body by
// the one its own <meta> declarations name; with none, or one iconv does not know,
// each byte becomes the character of the same code.
std::u16string TextoCuerpo(const RespuestaHTTP& respuesta);

// The charset parameter of a Content-Type value; "" when there is none.
std::string CharsetDeContentType(std::string_view contentType);
// The charset named by the first <meta charset> or <meta http-equiv="Content-Type">
// declaration of an HTML page; "" when there is none.
std::string CharsetDeMeta(std::string_view html);

}  // namespace red
