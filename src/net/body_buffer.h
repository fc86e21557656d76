#pragma once

// How a response body received into memory grows.

#include <cstdint>
#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// Appends `data` to `body`. The storage at least doubles when it runs out, so
// it never holds more than twice what has arrived: a false length claims no
// memory. `expected_size`, the size `body` reaches if the announced length is
// true (-1: none announced), only shortens a doubling step, so that a true
// length ends in a buffer of exactly that size. Large buffers are backed by
// huge pages where the system allows, as faulting them in 4 KiB at a time can
// cost more than receiving the data. Throws std::bad_alloc, leaving `body` as
// it was.
void AppendBody(Bytes& body, std::string_view data, int64_t expected_size);

}  // namespace leafcast
