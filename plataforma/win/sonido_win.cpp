#include <windows.h>
// After <windows.h>, whose types it uses.
#include <mmsystem.h>

#include <memory>
#include <vector>

#include "plataforma/sonido.h"
#include "plataforma/sonido_hilo.h"
#include "plataforma/win/manejador.h"
#include "plataforma/win/texto_win.h"

namespace plataforma {
namespace {

constexpr size_t kLargoMaximo = 250;
// A change sound lasts seconds; a file larger than this is no such sound.
constexpr LONGLONG kBytesMaximos = 64LL * 1024 * 1024;

// The whole of `ruta` when it is a plain file on a disk; nothing for a pipe, a device,
// a folder, a file that cannot be read or one too large. The bytes are read from the
// handle that was checked, so nothing put under the name since is played in its place.
std::unique_ptr<std::vector<char>> LeerSiEsArchivo(const std::u16string& ruta) {
  Manejador h(::CreateFileW(W(ruta), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h || ::GetFileType(h.Get()) != FILE_TYPE_DISK) return nullptr;
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER largo{};
  if (!::GetFileInformationByHandle(h.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !::GetFileSizeEx(h.Get(), &largo) ||
      largo.QuadPart <= 0 || largo.QuadPart > kBytesMaximos)
    return nullptr;
  auto datos = std::make_unique<std::vector<char>>(static_cast<size_t>(largo.QuadPart));
  size_t leidos = 0;
  while (leidos < datos->size()) {
    DWORD n = 0;
    if (!::ReadFile(h.Get(), datos->data() + leidos, static_cast<DWORD>(datos->size() - leidos), &n,
                    nullptr) ||
        n == 0)
      return nullptr;
    leidos += n;
  }
  return datos;
}

// Runs on the sound's own thread (sonido_hilo.h), the only one that may wait on the file.
void Tocar(const std::u16string& ruta) {
  // The bytes of the sound playing: PlaySound reads them while it plays, so they stay
  // until the next sound has taken its place (PlaySound stops the last before it
  // returns), and are never freed at the process's end, when one may still play. Only
  // this thread touches them.
  static std::vector<char>* sonando = nullptr;
  // SND_ASYNC returns at once and a new sound cuts off the one still playing. Without
  // SND_NODEFAULT a file that cannot be played gives the system's default sound in its
  // place, which is what the Linux side gives too.
  if (auto datos = LeerSiEsArchivo(ruta)) {
    if (::PlaySoundW(reinterpret_cast<LPCWSTR>(datos->data()), nullptr, SND_MEMORY | SND_ASYNC)) {
      delete sonando;
      sonando = datos.release();
      return;
    }
  }
  ::PlaySoundW(reinterpret_cast<LPCWSTR>(SND_ALIAS_SYSTEMDEFAULT), nullptr,
               SND_ALIAS_ID | SND_ASYNC);
}

class ReproductorPlaySound : public ReproductorSonido {
 public:
  // Returns at once: the file is checked, read and played on the sound's own thread.
  void Reproducir(const std::u16string& archivo) override {
    if (archivo.empty() || archivo.size() > kLargoMaximo) return;
    TocarEnHiloPropio(archivo, Tocar);
  }
};

}  // namespace

std::unique_ptr<ReproductorSonido> CrearReproductorSistema() {
  return std::make_unique<ReproductorPlaySound>();
}

}  // namespace plataforma
