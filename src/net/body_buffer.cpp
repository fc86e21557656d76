#include "net/body_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace leafcast {
namespace {

constexpr uintptr_t kHugePageSize = uintptr_t{2} << 20;
// Below this a buffer holds at most one whole huge page: not worth the advice.
constexpr size_t kHugePageAdviceMinimum = size_t{4} << 20;

// Asks for huge pages on the whole huge pages inside a fresh, untouched buffer.
// Only advice: where the system refuses, the buffer works with small pages.
void AdviseHugePages(char* data, size_t size) {
  if (size < kHugePageAdviceMinimum) return;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kHugePageSize - 1) & ~(kHugePageSize - 1);
  const uintptr_t end = (start + size) & ~(kHugePageSize - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void AppendBody(Bytes& body, std::string_view data, int64_t expected_size) {
  const size_t needed = body.size() + data.size();
  if (needed > body.capacity()) {
    size_t capacity = std::max(needed, 2 * body.capacity());
    if (expected_size > 0 && static_cast<uint64_t>(expected_size) >= needed &&
        static_cast<uint64_t>(expected_size) < capacity) {
      capacity = static_cast<size_t>(expected_size);
    }
    // A fresh buffer, advised before the old contents touch it; the string's own
    // growth would copy into it first.
    Bytes grown;
    grown.reserve(capacity);
    AdviseHugePages(grown.data(), grown.capacity());
    grown.append(body);
    body.swap(grown);
  }
  body.append(data);
}

}  // namespace leafcast
