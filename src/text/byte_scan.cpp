#include "text/byte_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace leafcast {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kLow7Bits = 0x7F7F7F7F7F7F7F7F;

uint64_t Word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The high bit of exactly those bytes of w that are zero (no carry crosses
// from one byte into the next).
uint64_t ZeroBytes(uint64_t w) { return ~(((w & kLow7Bits) + kLow7Bits) | w | kLow7Bits); }

// The index of the first byte in memory order whose high bit is set in hits.
size_t FirstByte(uint64_t hits) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<size_t>(std::countr_zero(hits)) / 8;
  } else {
    return static_cast<size_t>(std::countl_zero(hits)) / 8;
  }
}

// The sum of a word's eight bytes.
size_t SumOfBytes(uint64_t w) {
  w = (w & 0x00FF00FF00FF00FF) + (w >> 8 & 0x00FF00FF00FF00FF);
  return static_cast<size_t>((w * 0x0001000100010001) >> 48);
}

}  // namespace

size_t CountByte(std::string_view s, char c) {
  const uint64_t pattern = kOnes * static_cast<unsigned char>(c);
  const char* p = s.data();
  const char* const end = p + s.size();
  size_t n = 0;
  // Counts add up in the lanes of a word, which hold up to 255 each.
  while (end - p >= 8) {
    const char* const block_end = p + std::min<ptrdiff_t>((end - p) & ~ptrdiff_t{7}, 8 * 255);
    uint64_t lanes = 0;
    for (; p < block_end; p += 8) lanes += ZeroBytes(Word(p) ^ pattern) >> 7;
    n += SumOfBytes(lanes);
  }
  for (; p < end; ++p) n += *p == c;
  return n;
}

size_t FindEitherByte(std::string_view s, size_t from, char a, char b) {
  const uint64_t pattern_a = kOnes * static_cast<unsigned char>(a);
  const uint64_t pattern_b = kOnes * static_cast<unsigned char>(b);
  size_t i = from;
  for (; i + 8 <= s.size(); i += 8) {
    const uint64_t w = Word(s.data() + i);
    const uint64_t hits = ZeroBytes(w ^ pattern_a) | ZeroBytes(w ^ pattern_b);
    if (hits != 0) return i + FirstByte(hits);
  }
  for (; i < s.size(); ++i) {
    if (s[i] == a || s[i] == b) return i;
  }
  return std::string_view::npos;
}

}  // namespace leafcast
