// An orderly end when the session or a user asks the process to stop (SIGTERM,
// SIGINT, SIGHUP): the main window is closed as if by its close button, so its position
// is saved and the module is torn down as usual.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TCierreOrdenado : public QObject {
 public:
  // `cerrar` runs on the user-interface thread when such a request arrives.
  explicit TCierreOrdenado(std::function<void()> cerrar, QObject* owner = nullptr);
  ~TCierreOrdenado() override;

 private:
  std::function<void()> cerrar_;
  QSocketNotifier* aviso_ = nullptr;
};
