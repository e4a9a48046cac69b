// How a price reads wherever the program shows one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nucleo::presentacion {

// "$" and the whole number ("$1020", "$-5"); "—" while the price is not known.
std::u16string TextoPrecio(std::optional<int64_t> precio);

}  // namespace nucleo::presentacion
