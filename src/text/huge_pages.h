#pragma once

// Large buffers filled once from start to end (a downloaded body, a decoded
// page) fault their memory in 4 KB at a time, which costs this kind of
// machine more than the data it maps. Advice for huge pages lets the kernel
// map 2 MB at a time instead.

#include <cstddef>

namespace leafcast {

// Asks for huge pages on the whole huge pages inside a fresh, untouched
// buffer of at least a few megabytes (smaller ones are left alone). Only
// advice: where the system refuses, the buffer works with small pages.
void AdviseHugePages(void* data, size_t size);

}  // namespace leafcast
