#include "net/body_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "text/huge_pages.h"

namespace leafcast {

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
