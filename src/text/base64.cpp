/*
 * Converts bytes to and from Base64: encoding packs each three bytes into four characters of one
 * alphabet, and decoding maps characters back to 6-bit indexes through a table built at compile
 * time from that same alphabet.
 */
#include "text/base64.h"

#include <array>
#include <cstdint>

namespace leafcast {
namespace {

// The 65th character, "=", sits at index 64, so the index table gives padding its own value apart
// from the 0..63 data indexes.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr uint8_t kPad = 64;
constexpr uint8_t kUnknown = 255;

constexpr std::array<uint8_t, 256> MakeIndexTable() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kUnknown;
  // Bytes outside the alphabet keep 255; i stops at 64, so the uint8_t counter never wraps.
  for (uint8_t i = 0; i <= kPad; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kIndex = MakeIndexTable();

}  // namespace

Text Base64Encode(std::string_view data) {
  Text out;
  // Four characters for each started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  size_t n = data.size();
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  if (n - i == 1) {
    uint32_t v = p[i] << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.append(u"==");
  } else if (n - i == 2) {
    uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(u'=');
  }
  return out;
}

Bytes Base64Decode(std::string_view data) {
  Bytes out;
  size_t groups = data.size() / 4;
  out.reserve(groups * 3);
  for (size_t g = 0; g < groups; ++g) {
    // Only whole groups of four are read; one to three trailing characters are ignored.
    uint8_t i1 = kIndex[static_cast<unsigned char>(data[g * 4])];
    uint8_t i2 = kIndex[static_cast<unsigned char>(data[g * 4 + 1])];
    uint8_t i3 = kIndex[static_cast<unsigned char>(data[g * 4 + 2])];
    uint8_t i4 = kIndex[static_cast<unsigned char>(data[g * 4 + 3])];
    out.push_back(static_cast<char>(static_cast<uint8_t>((i1 << 2) | (i2 >> 4))));
    // A pad in the third place means the group held one byte, in the fourth two; any groups after
    // it are dropped.
    if (i3 == kPad) break;
    out.push_back(static_cast<char>(static_cast<uint8_t>((i2 << 4) | (i3 >> 2))));
    if (i4 == kPad) break;
    out.push_back(static_cast<char>(static_cast<uint8_t>((i3 << 6) | i4)));
  }
  return out;
}

}  // namespace leafcast
