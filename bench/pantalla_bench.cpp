// What a user waits for at a start, seen from the X server: the time from starting a
// program until its window is mapped (the server's MapNotify, as the window manager's
// frame or the window itself goes on screen) and until the first drawing into that
// window lands (a DAMAGE event: the first painted frame, prices included on a warm
// start). Events, not polling: a poller's own processes would compete with the start.
//
// Usage: bench_pantalla <command> [arguments...]
//   Prints "pid <n> mapa <ms> pintura <ms>" once both came, then waits for the program
//   to end (the caller ends it by that pid) and gives 0; 1 when no window was mapped and
//   painted within 30 s (the program is then ended).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

using Reloj = std::chrono::steady_clock;

double Milisegundos(Reloj::time_point desde, Reloj::time_point hasta) {
  return std::chrono::duration<double, std::milli>(hasta - desde).count();
}

xcb_atom_t Atomo(xcb_connection_t* c, const char* nombre) {
  auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(nombre), nombre), nullptr);
  const xcb_atom_t a = r ? r->atom : XCB_NONE;
  std::free(r);
  return a;
}

bool TieneEstadoWm(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wmState) {
  auto* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
  const bool tiene = r && r->type != XCB_NONE;
  std::free(r);
  return tiene;
}

// The program's own window under what was mapped: the one a window manager marked
// WM_STATE, inside its frame; the mapped window itself when there is no manager.
xcb_window_t Cliente(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wmState, int hondo = 0) {
  if (TieneEstadoWm(c, w, wmState)) return w;
  if (hondo < 4) {
    auto* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (r) {
      const xcb_window_t* hijos = xcb_query_tree_children(r);
      for (int i = 0; i < xcb_query_tree_children_length(r); ++i) {
        if (const xcb_window_t h = Cliente(c, hijos[i], wmState, hondo + 1)) {
          std::free(r);
          return h;
        }
      }
      std::free(r);
    }
  }
  return hondo == 0 ? w : XCB_NONE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s <orden> [argumentos...]\n", argv[0]);
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "sin pantalla X\n");
    return 2;
  }
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
  if (!damage || !damage->present) {
    std::fprintf(stderr, "el servidor X no tiene DAMAGE\n");
    return 2;
  }
  std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
  const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, raiz, XCB_CW_EVENT_MASK, &mascara);
  const xcb_atom_t wmState = Atomo(c, "WM_STATE");
  xcb_flush(c);

  const Reloj::time_point t0 = Reloj::now();
  const pid_t hijo = fork();
  if (hijo == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }

  // Every new window at the top gets its damage watched from its creation, before the
  // program can draw into it; which of them is the program's is known at the map.
  std::map<xcb_window_t, Reloj::time_point> primerDano;
  std::optional<Reloj::time_point> mapa, pintura;
  xcb_window_t cliente = XCB_NONE;
  const int fd = xcb_get_file_descriptor(c);
  const Reloj::time_point limite = t0 + std::chrono::seconds(30);
  while (!pintura && Reloj::now() < limite) {
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      if (xcb_connection_has_error(c)) break;
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 100);
      continue;
    }
    const Reloj::time_point ahora = Reloj::now();
    const uint8_t tipo = e->response_type & 0x7f;
    if (tipo == XCB_CREATE_NOTIFY) {
      const auto* cn = reinterpret_cast<xcb_create_notify_event_t*>(e);
      if (cn->parent == raiz) {
        xcb_damage_create(c, xcb_generate_id(c), cn->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(c);
      }
    } else if (tipo == XCB_MAP_NOTIFY && !mapa) {
      const auto* mn = reinterpret_cast<xcb_map_notify_event_t*>(e);
      if (!mn->override_redirect) {
        mapa = ahora;
        cliente = Cliente(c, mn->window, wmState);
        if (const auto d = primerDano.find(cliente); d != primerDano.end()) pintura = d->second;
      }
    } else if (tipo == damage->first_event + XCB_DAMAGE_NOTIFY) {
      const auto* dn = reinterpret_cast<xcb_damage_notify_event_t*>(e);
      primerDano.emplace(dn->drawable, ahora);
      if (mapa && dn->drawable == cliente) pintura = ahora;
    }
    std::free(e);
  }
  if (!pintura) {
    std::fprintf(stderr, "sin ventana pintada en 30 s\n");
    kill(hijo, SIGTERM);
    waitpid(hijo, nullptr, 0);
    return 1;
  }
  std::printf("pid %d mapa %.1f pintura %.1f\n", static_cast<int>(hijo), Milisegundos(t0, *mapa),
              Milisegundos(t0, *pintura));
  std::fflush(stdout);
  int estado = 0;
  waitpid(hijo, &estado, 0);
  xcb_disconnect(c);
  return 0;
}
