#pragma once

// Cuts a fuzzer's input into the arguments of the routine under test.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/code_page.h"

namespace leafcast::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  // One byte (0 when the input is used up).
  uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }

  // The bytes up to the next NUL (dropped), or all that is left.
  std::string_view Part() {
    const size_t end = rest_.find('\0');
    const std::string_view part = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return part;
  }

  // A part read as UTF-8 text (invalid bytes become U+FFFD).
  Text TextPart() { return Utf8ToText(Part()); }

 private:
  std::string_view rest_;
};

// Stops the run when a property the fuzzer checks does not hold, so that
// libFuzzer keeps the input.
inline void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace leafcast::fuzz
