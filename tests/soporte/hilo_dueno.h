// The owner's thread of a refresh cycle as a test plays it, for tests that run the cycle
// without a window's loop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The owner's thread as the test plays it: work handed over waits until the test runs
// it, up to the moment something it waits for holds.
class HiloDueno {
 public:
  std::function<void(std::function<void()>)> Funcion() {
    return [this](std::function<void()> f) {
      std::lock_guard<std::mutex> l(m_);
      cola_.push_back(std::move(f));
      cv_.notify_all();
    };
  }
  // Runs handed-over work, waiting for more while `listo` does not hold; false when
  // nothing came for a long while.
  bool CorrerHasta(const std::function<bool()>& listo) {
    while (!listo()) {
      std::function<void()> f;
      {
        std::unique_lock<std::mutex> l(m_);
        if (!cv_.wait_for(l, std::chrono::seconds(20), [&] { return !cola_.empty(); }))
          return false;
        f = std::move(cola_.front());
        cola_.pop_front();
      }
      f();
    }
    return true;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> cola_;
};
