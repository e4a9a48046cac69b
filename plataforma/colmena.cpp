#include "plataforma/colmena.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plataforma {

namespace {

char16_t PlegarCaso(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  // Latin-1 lower-case letters sit 0x20 above their capitals, except the division sign
  // and y with diaeresis, whose capital lies elsewhere.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  return c;
}

// The key under which a name or path is indexed: equal for names that match.
std::u16string Plegado(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r) c = PlegarCaso(c);
  return r;
}

}  // namespace

bool IgualSinCasoLatin1(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (PlegarCaso(a[i]) != PlegarCaso(b[i])) return false;
  return true;
}

std::vector<std::u16string> TextosDeLista(std::u16string_view todo) {
  std::vector<std::u16string> r;
  for (size_t i = 0; i < todo.size();) {
    size_t cero = todo.find(u'\0', i);
    if (cero == std::u16string_view::npos) cero = todo.size();
    if (cero == i) break;
    r.emplace_back(todo.substr(i, cero - i));
    i = cero + 1;
  }
  return r;
}

std::optional<std::u16string> NormalizarRutaClave(std::u16string_view ruta) {
  if (!ruta.empty() && ruta.front() == u'\\') ruta.remove_prefix(1);
  if (!ruta.empty() && (ruta.front() == u'\\' || ruta.back() == u'\\' ||
                        ruta.find(u"\\\\") != std::u16string_view::npos))
    return std::nullopt;
  return std::u16string(ruta);
}

const ValorConNombre* SeccionColmena::Buscar(std::u16string_view nombre) const {
  const auto it = posiciones_.find(Plegado(nombre));
  return it == posiciones_.end() ? nullptr : &valores_[it->second];
}

void SeccionColmena::Poner(std::u16string_view nombre, ValorRegistro valor) {
  const auto [it, nuevo] = posiciones_.try_emplace(Plegado(nombre), valores_.size());
  if (nuevo)
    valores_.push_back({std::u16string(nombre), std::move(valor)});
  else
    valores_[it->second].valor = std::move(valor);
}

bool SeccionColmena::Quitar(std::u16string_view nombre) {
  const auto it = posiciones_.find(Plegado(nombre));
  if (it == posiciones_.end()) return false;
  const size_t pos = it->second;
  posiciones_.erase(it);
  valores_.erase(valores_.begin() + static_cast<std::ptrdiff_t>(pos));
  for (auto& [_, p] : posiciones_)
    if (p > pos) --p;
  return true;
}

bool ContenidoColmena::OrdenPorBytes::operator()(const std::u16string& a,
                                                 const std::u16string& b) const {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()) * sizeof(char16_t));
  return c != 0 ? c < 0 : a.size() < b.size();
}

SeccionColmena* ContenidoColmena::Buscar(std::u16string_view ruta) {
  const auto it = posiciones_.find(Plegado(ruta));
  return it == posiciones_.end() ? nullptr : &secciones_[it->second];
}

const SeccionColmena* ContenidoColmena::Buscar(std::u16string_view ruta) const {
  const auto it = posiciones_.find(Plegado(ruta));
  return it == posiciones_.end() ? nullptr : &secciones_[it->second];
}

bool ContenidoColmena::Existe(std::u16string_view ruta) const {
  std::u16string clave = Plegado(ruta);
  if (posiciones_.count(clave) > 0) return true;
  // The paths below the key sort right after "<key>\", so the first of them is enough.
  clave += u'\\';
  const auto it = posiciones_.lower_bound(clave);
  return it != posiciones_.end() && std::u16string_view(it->first).starts_with(clave);
}

SeccionColmena& ContenidoColmena::Crear(std::u16string_view ruta) {
  const auto [it, nueva] = posiciones_.try_emplace(Plegado(ruta), secciones_.size());
  if (nueva) secciones_.emplace_back(ruta);
  return secciones_[it->second];
}

std::vector<std::u16string> ContenidoColmena::Subclaves(std::u16string_view ruta) const {
  const std::u16string prefijo = Plegado(ruta) + u'\\';
  std::vector<std::u16string> r;
  std::vector<std::u16string> plegadas;
  for (const SeccionColmena& s : secciones_) {
    const std::u16string_view camino = s.Ruta();
    if (camino.size() <= prefijo.size() || Plegado(camino.substr(0, prefijo.size())) != prefijo)
      continue;
    std::u16string_view nombre = camino.substr(prefijo.size());
    nombre = nombre.substr(0, nombre.find(u'\\'));
    const std::u16string plegado = Plegado(nombre);
    if (std::find(plegadas.begin(), plegadas.end(), plegado) != plegadas.end()) continue;
    plegadas.push_back(plegado);
    r.emplace_back(nombre);
  }
  return r;
}

bool ContenidoColmena::QuitarConDescendientes(std::u16string_view ruta) {
  const std::u16string clave = Plegado(ruta);
  const std::u16string prefijo = clave + u'\\';
  std::vector<SeccionColmena> quedan;
  for (SeccionColmena& s : secciones_) {
    const std::u16string plegado = Plegado(s.Ruta());
    if (plegado == clave || std::u16string_view(plegado).starts_with(prefijo)) continue;
    quedan.push_back(std::move(s));
  }
  if (quedan.size() == secciones_.size()) {
    secciones_ = std::move(quedan);
    return false;
  }
  secciones_ = std::move(quedan);
  posiciones_.clear();
  for (size_t i = 0; i < secciones_.size(); ++i)
    posiciones_.emplace(Plegado(secciones_[i].Ruta()), i);
  return true;
}

}  // namespace plataforma
