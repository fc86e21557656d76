#include "text/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace leafcast {
namespace {

constexpr uintptr_t kHugePageSize = uintptr_t{2} << 20;
// Below this a buffer holds at most one whole huge page: not worth the advice.
constexpr size_t kHugePageAdviceMinimum = size_t{4} << 20;

}  // namespace

void AdviseHugePages(void* data, size_t size) {
  if (size < kHugePageAdviceMinimum) return;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + kHugePageSize - 1) & ~(kHugePageSize - 1);
  const uintptr_t end = (start + size) & ~(kHugePageSize - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace leafcast
