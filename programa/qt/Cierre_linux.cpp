#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "programa/qt/Cierre.h"

namespace {

// A signal handler may do almost nothing; it writes one byte that the event loop
// picks up.
int g_par[2] = {-1, -1};

void AlRecibir(int) {
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_par[0], &c, 1);
}

}  // namespace

TCierreOrdenado::TCierreOrdenado(std::function<void()> cerrar, QObject* owner)
    : QObject(owner), cerrar_(std::move(cerrar)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_par) != 0) return;
  aviso_ = new QSocketNotifier(g_par[1], QSocketNotifier::Read, this);
  connect(aviso_, &QSocketNotifier::activated, this, [this] {
    char buf[16];
    while (::read(g_par[1], buf, sizeof buf) > 0) {
    }
    if (cerrar_) cerrar_();
  });
  struct sigaction sa {};
  sa.sa_handler = AlRecibir;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // SIGHUP: the terminal it was started from was closed.
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
}

TCierreOrdenado::~TCierreOrdenado() {
  for (int s : {SIGTERM, SIGINT, SIGHUP}) signal(s, SIG_DFL);
  delete aviso_;
  for (int& fd : g_par) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}
