#include "shell/qt_main_thread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace leafcast {
namespace {

class QtTimer : public MainTimer {
 public:
  QtTimer(int interval_ms, std::function<void()> on_tick) {
    timer_.setInterval(interval_ms);
    QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(on_tick)] {
      try {
        tick();
      } catch (...) {
        // A failing tick handler must not unwind through the event loop.
      }
    });
  }
  void SetEnabled(bool enabled) override {
    if (enabled && !timer_.isActive()) timer_.start();
    if (!enabled) timer_.stop();
  }
  bool Enabled() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

struct Call {
  bool finished = false;
  bool ran = false;
};

}  // namespace

struct QtMainThread::State {
  std::mutex mutex;
  std::condition_variable done;
  bool closed = false;
};

QtMainThread::QtMainThread() : state_(std::make_shared<State>()), context_(new QObject) {}

QtMainThread::~QtMainThread() { Close(); }

bool QtMainThread::IsMainThread() const { return QThread::currentThread() == context_->thread(); }

bool QtMainThread::Invoke(const std::function<void()>& task) {
  if (IsMainThread()) {
    try {
      task();
    } catch (...) {
      // As for calls from other threads: the caller learns only that it ran.
    }
    return true;
  }
  auto call = std::make_shared<Call>();
  auto state = state_;
  {
    std::lock_guard lock(state->mutex);
    if (state->closed) return false;
  }
  // Runs on the main thread; Close runs there too, so a closed state seen
  // here means the waiter has already gone and `task` must not be touched.
  QMetaObject::invokeMethod(
      context_.get(),
      [state, call, &task] {
        {
          std::lock_guard lock(state->mutex);
          if (state->closed) return;
        }
        try {
          task();
        } catch (...) {
          // Dropped, as documented.
        }
        std::lock_guard lock(state->mutex);
        call->ran = true;
        call->finished = true;
        state->done.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(state->mutex);
  state->done.wait(lock, [&] { return call->finished || state->closed; });
  return call->ran;
}

std::unique_ptr<MainTimer> QtMainThread::CreateTimer(int interval_ms,
                                                     std::function<void()> on_tick) {
  return std::make_unique<QtTimer>(interval_ms, std::move(on_tick));
}

void QtMainThread::Close() {
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->done.notify_all();
}

}  // namespace leafcast
