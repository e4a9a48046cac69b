// A WAV file of 16-bit mono samples at 8 kHz, for the sound tests, and a run of samples
// that a device's output can be compared with.
#pragma once

#include <cstdint>
#include <string>

inline std::string Wav(const std::string& muestras) {
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  return "RIFF" + u32(36 + muestras.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
         u32(16000) + u16(2) + u16(16) + "data" + u32(muestras.size()) + muestras;
}

// `cantidad` samples of a saw wave that rises by `paso` each sample.
inline std::string MuestrasSierra(int cantidad, int paso, int amplitud) {
  std::string m;
  for (int i = 0; i < cantidad; ++i) {
    const auto v = static_cast<int16_t>((i * paso) % (2 * amplitud) - amplitud);
    m.append(reinterpret_cast<const char*>(&v), 2);
  }
  return m;
}
