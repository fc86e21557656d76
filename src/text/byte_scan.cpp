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

// The sum over the whole words of s of flags(word), which adds at most
// kMaxPerByte to each byte: the flags add up in the lanes of a word, summed
// before a lane can overflow. covered receives where the words end; the
// bytes after it are the caller's.
template <uint64_t kMaxPerByte, class Flags>
size_t SumOfFlags(std::string_view s, size_t& covered, Flags flags) {
  constexpr size_t kWordsPerBlock = 255 / kMaxPerByte;
  size_t sum = 0;
  size_t i = 0;
  while (s.size() - i >= 8) {
    const size_t block_end = i + std::min((s.size() - i) & ~size_t{7}, 8 * kWordsPerBlock);
    uint64_t lanes = 0;
    for (; i < block_end; i += 8) lanes += flags(Word(s.data() + i));
    sum += SumOfBytes(lanes);
  }
  covered = i;
  return sum;
}

}  // namespace

size_t CountByte(std::string_view s, char c) {
  const uint64_t pattern = kOnes * static_cast<unsigned char>(c);
  size_t covered = 0;
  size_t n = SumOfFlags<1>(s, covered, [&](uint64_t w) { return ZeroBytes(w ^ pattern) >> 7; });
  for (size_t i = covered; i < s.size(); ++i) n += s[i] == c;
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

size_t Utf16LengthOfUtf8(std::string_view bytes) {
  constexpr uint64_t kHighBits = 0x8080808080808080;
  // One for each byte that is no continuation byte (10xxxxxx), one more for
  // each four-byte lead (11110xxx and above).
  size_t covered = 0;
  size_t n = SumOfFlags<2>(bytes, covered, [](uint64_t w) {
    return (((~w | (w << 1)) & kHighBits) >> 7) +
           ((w & (w << 1) & (w << 2) & (w << 3) & kHighBits) >> 7);
  });
  for (size_t i = covered; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    n += ((c & 0xC0) != 0x80) + (c >= 0xF0);
  }
  return n;
}

}  // namespace leafcast
