/*
 * Lends each thread one reusable pair of strings. The constructor swaps them out of a thread_local
 * slot and the destructor swaps them back emptied. A nested object on the same thread gets fresh
 * strings instead.
 */
#include "text/work_buffers.h"

namespace leafcast {
namespace {

struct ThreadPair {
  std::string text;
  std::string scratch;
  bool in_use = false;
};

thread_local ThreadPair thread_pair;

void Keep(std::string& buffer, std::string& kept) {
  // An oversized buffer is not kept and is freed along with the object.
  if (buffer.capacity() > WorkBuffers::kKeptCapacity) return;
  buffer.clear();
  kept.swap(buffer);
}

}  // namespace

WorkBuffers::WorkBuffers() {
  if (thread_pair.in_use) return;
  thread_pair.in_use = true;
  from_thread_ = true;
  text_.swap(thread_pair.text);
  scratch_.swap(thread_pair.scratch);
}

WorkBuffers::~WorkBuffers() {
  if (!from_thread_) return;
  Keep(text_, thread_pair.text);
  Keep(scratch_, thread_pair.scratch);
  thread_pair.in_use = false;
}

}  // namespace leafcast
