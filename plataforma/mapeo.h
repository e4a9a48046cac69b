// A file's bytes in memory without copying them: the file mapped read-only up to its
// last whole block, and right after it, in the same run of addresses, memory of the
// process's own that holds the rest of the file and whatever is added after it. Only
// the pages that are read come from the disk, so a file of any size costs what is
// read of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plataforma {

class BytesArchivo {
 public:
  BytesArchivo() = default;
  // A copy of `bytes`, in memory of the process's own.
  explicit BytesArchivo(std::string_view bytes);
  BytesArchivo(BytesArchivo&& otro) noexcept;
  BytesArchivo& operator=(BytesArchivo&& otro) noexcept;
  BytesArchivo(const BytesArchivo&) = delete;
  BytesArchivo& operator=(const BytesArchivo&) = delete;
  ~BytesArchivo();

  const char* data() const { return datos_ ? datos_ : ""; }
  size_t size() const { return tamano_; }
  bool empty() const { return tamano_ == 0; }
  char operator[](size_t i) const { return datos_[i]; }
  char back() const { return datos_[tamano_ - 1]; }
  operator std::string_view() const { return {data(), tamano_}; }

  // Adds `bytes` at the end. The bytes already held move only when the room after them
  // is used up, which takes far more than a day's lines.
  void Agregar(std::string_view bytes);

  // Room after the bytes held, to be filled in place and then counted with Crecer.
  size_t Libre() const { return mapeados_ + propios_ - tamano_; }
  char* Fin() { return datos_ + tamano_; }
  void Crecer(size_t n) { tamano_ += n; }

  // Of a mapped file: `base` holds `mapeados` bytes of the file and then `propios` bytes
  // of the process's own memory, of which the first `tamano - mapeados` hold the rest of
  // the file.
  static BytesArchivo Tomar(char* base, size_t mapeados, size_t propios, size_t tamano);

 private:
  void Liberar();

  char* datos_ = nullptr;
  size_t tamano_ = 0;
  size_t mapeados_ = 0;
  size_t propios_ = 0;
};

}  // namespace plataforma
