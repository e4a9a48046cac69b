// Memory for the few large buffers that grow with the user's data (the journal's line
// index), taken from the system in a way that makes filling them
// cheap: on a virtual machine the first touch of each small page can cost more than
// copying the data into it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace plataforma {

// A block of at least `bytes` bytes for a large buffer, or null when the system has
// none; given back, with the same size, by LiberarMemoriaGrande.
void* ReservarMemoriaGrande(size_t bytes);
void LiberarMemoriaGrande(void* bloque, size_t bytes);

// An allocator that takes large blocks from ReservarMemoriaGrande and small ones from
// the usual heap.
template <typename T>
class AsignadorGrande {
 public:
  using value_type = T;
  // Below this size the heap serves better.
  static constexpr size_t kDesde = size_t{1} << 20;

  AsignadorGrande() = default;
  template <typename U>
  AsignadorGrande(const AsignadorGrande<U>&) noexcept {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kDesde) return std::allocator<T>().allocate(n);
    if (void* p = ReservarMemoriaGrande(bytes)) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes < kDesde)
      std::allocator<T>().deallocate(p, n);
    else
      LiberarMemoriaGrande(p, bytes);
  }
  template <typename U>
  bool operator==(const AsignadorGrande<U>&) const noexcept {
    return true;
  }
};

using BytesGrandes = std::basic_string<char, std::char_traits<char>, AsignadorGrande<char>>;

}  // namespace plataforma
