/*
 * XORs each UTF-16 unit with the key, cycling through the key, and carries the result as Base64 of
 * its ANSI bytes; decryption runs the same steps in reverse.
 */
#include "text/text_cipher.h"

#include <stdexcept>

#include "text/base64.h"

namespace leafcast {
namespace {

Text XorWithKey(TextView source, TextView key) {
  if (key.empty()) throw std::invalid_argument("the cipher key must not be empty");
  Text out(source);
  size_t k = 0;
  for (auto& c : out) {
    c = static_cast<char16_t>(c ^ key[k]);
    k = k + 1 == key.size() ? 0 : k + 1;
  }
  return out;
}

}  // namespace

Text EncryptText(TextView source, TextView key) {
  return Base64Encode(TextToAnsi(XorWithKey(source, key)));
}

Text DecryptText(TextView source, TextView key) {
  // The key is checked before decoding, so an empty key fails without any Base64 work.
  if (key.empty()) throw std::invalid_argument("the cipher key must not be empty");
  return XorWithKey(AnsiToText(Base64Decode(TextToAnsi(source))), key);
}

}  // namespace leafcast
