#include "text/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace leafcast {
namespace {

// Against byte-by-byte answers on random texts of every length up to a few
// words, over an alphabet with the bytes next to the ones looked for (a carry
// or borrow between bytes would show there) and bytes above 127.
TEST(ByteScan, CountAndFindAsByteByByte) {
  const std::string alphabet = {'\r', '\n', '\x0c', '\x0e', '\x0b', '<',    '=',
                                ';',  'a',  '\x80', '\xff', '\x8d', '\x00', '\x01'};
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    std::string s(random() % 40, ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    for (char c : {'\r', '<', '\0', '\xff'}) {
      EXPECT_EQ(CountByte(s, c), static_cast<size_t>(std::count(s.begin(), s.end(), c)));
    }
    const size_t from = random() % (s.size() + 2);
    size_t expected = std::string::npos;
    for (size_t i = from; i < s.size(); ++i) {
      if (s[i] == '\r' || s[i] == '\n') {
        expected = i;
        break;
      }
    }
    ASSERT_EQ(FindEitherByte(s, from, '\r', '\n'), expected) << round;
  }
}

// Lanes of the count hold 255 each: a long run of one byte must not wrap.
TEST(ByteScan, CountsLongRuns) {
  for (size_t n : {size_t{255} * 8, size_t{255} * 8 + 1, size_t{5000}, size_t{100000}}) {
    EXPECT_EQ(CountByte(std::string(n, '\r'), '\r'), n);
    EXPECT_EQ(CountByte(std::string(n, 'x') + "\r", '\r'), 1u);
  }
}

// Every byte but a continuation byte, and four-byte leads twice, over valid
// and broken UTF-8 of every length around whole words and long blocks.
TEST(ByteScan, Utf16LengthOfUtf8CountsByByteClass) {
  const std::string alphabet = {'a',    '\x80', '\xbf', '\xc3', '\xe4',
                                '\xef', '\xf0', '\xf4', '\xff'};
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    std::string s(round < 1900 ? random() % 40 : 2040 + random() % 4000, ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    size_t expected = 0;
    for (char c : s) {
      const auto b = static_cast<unsigned char>(c);
      expected += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    ASSERT_EQ(Utf16LengthOfUtf8(s), expected) << round;
  }
  EXPECT_EQ(Utf16LengthOfUtf8("a\xe4\xbd\xa0\xf0\x9f\x98\x80"), 4u);
}

}  // namespace
}  // namespace leafcast
