#pragma once

// Whether the test binary runs under ThreadSanitizer. Its shadow memory and its
// slower code change what memory-limit and volume tests measure, so those tests
// skip themselves there; they have no threads of their own to check.

namespace leafcast::testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

}  // namespace leafcast::testing
