#pragma once

// Whether the calling thread was told to stop, for long routines below the
// script layer (regex matching, file reads): they cannot see the script that
// runs them, so the script layer installs its stop flag for the thread.

#include <functional>
#include <stdexcept>

namespace leafcast {

// Installs `check` for the calling thread while it lives; the one it
// replaces comes back afterwards.
class ScopedStopCheck {
 public:
  explicit ScopedStopCheck(std::function<bool()> check);
  ~ScopedStopCheck();
  ScopedStopCheck(const ScopedStopCheck&) = delete;
  ScopedStopCheck& operator=(const ScopedStopCheck&) = delete;

 private:
  std::function<bool()> previous_;
};

// The installed check's answer; false when none is installed.
bool ThisThreadStopRequested();

// Thrown by a routine that gave up because its thread was told to stop; the
// script that called it is ending anyway, so this is nobody's error.
class StoppedError : public std::runtime_error {
 public:
  StoppedError() : std::runtime_error("stopped") {}
};

}  // namespace leafcast
