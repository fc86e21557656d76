#pragma once

// Two working strings that each thread keeps between calls, for routines
// that rebuild a whole page step by step. Memory of a large buffer that is
// freed and allocated again is fresh memory, which costs a page fault every
// 4 KB on every call; a kept buffer is already mapped.

#include <cstddef>
#include <string>

namespace leafcast {

class WorkBuffers {
 public:
  // A thread keeps buffers up to this capacity; larger ones go back to the
  // system when released.
  static constexpr size_t kKeptCapacity = size_t{32} << 20;

  // The thread's pair, or a pair of its own when the thread's is in use.
  WorkBuffers();
  // Hands the pair back empty.
  ~WorkBuffers();
  WorkBuffers(const WorkBuffers&) = delete;
  WorkBuffers& operator=(const WorkBuffers&) = delete;

  std::string& text() { return text_; }
  std::string& scratch() { return scratch_; }

 private:
  std::string text_;
  std::string scratch_;
  bool from_thread_ = false;
};

}  // namespace leafcast
