#pragma once

// The script side of the encodings, hashes and ciphers: which form of the
// argument each one takes (text, GBK bytes or the bytes of a byte string) and
// what kind of value it gives back.

#include "text/variant.h"

namespace leafcast {

// The key Encrypt and Decrypt use when the script gives "".
inline constexpr char16_t kDefaultCipherKey[] = u"958";

// urlencode: the value's bytes (GBK, or a byte string's own), or with utf8
// the UTF-8 form of its text, percent-encoded with a space as "%20".
Text UrlEncodeValue(const Variant& url, bool utf8);

// urldecode of the value's bytes. Throws UrlDecodeError ("Invalid hex digit
// in URL") for a malformed escape.
Text UrlDecodeValue(const Variant& url);

Text Base64EncodeValue(const Variant& source);
// The decoded bytes as a GBK byte string.
ByteString Base64DecodeValue(const Variant& source);

// The text cipher; an empty key is the default key.
Text EncryptValue(TextView source, TextView key);
Text DecryptValue(TextView source, TextView key);

// The text's UTF-8 form as a byte string of code page 65001.
ByteString Utf8EncodeValue(const Variant& source);
// The value's bytes read as UTF-8 (invalid sequences become U+FFFD).
Text Utf8DecodeValue(const Variant& source);

// md5: the first len digits of the text's digest (ASCII; other characters
// hash as "?"); len <= 0 gives "".
Text Md5Value(TextView source, int32_t len);

// md5file: len digits of the file's digest from the fifth one on; "" for a
// missing file or a read error; an existing file that cannot be opened
// throws std::system_error.
Text Md5FileValue(TextView file_path, int32_t len);

// gzencode: one gzip member of the value's bytes, as a GBK byte string.
ByteString GzEncodeValue(const Variant& source);
// gzdecode: the content of a gzip member as a GBK byte string, byte for byte.
// Throws GzipError("Data error") for anything that is not gzip data.
ByteString GzDecodeValue(const Variant& source);

}  // namespace leafcast
