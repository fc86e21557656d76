#include "library/encoding_functions.h"

#include "text/app_path.h"
#include "text/base64.h"
#include "text/gzip.h"
#include "text/md5.h"
#include "text/text_cipher.h"
#include "text/url.h"
#include "text/variant_convert.h"

namespace leafcast {

Text UrlEncodeValue(const Variant& url, bool utf8) {
  const Bytes bytes = utf8 ? TextToUtf8(AsText(url)) : AsBytes(url).bytes;
  return UrlEncode(bytes, false);
}

Text UrlDecodeValue(const Variant& url) { return UrlDecode(AsBytes(url).bytes); }

Text Base64EncodeValue(const Variant& source) { return Base64Encode(AsBytes(source).bytes); }

ByteString Base64DecodeValue(const Variant& source) {
  return ByteString{Base64Decode(AsBytes(source).bytes), kCodePageGbk};
}

Text EncryptValue(TextView source, TextView key) {
  return EncryptText(source, key.empty() ? TextView(kDefaultCipherKey) : key);
}

Text DecryptValue(TextView source, TextView key) {
  return DecryptText(source, key.empty() ? TextView(kDefaultCipherKey) : key);
}

ByteString Utf8EncodeValue(const Variant& source) {
  return ByteString{TextToUtf8(AsText(source)), kCodePageUtf8};
}

Text Utf8DecodeValue(const Variant& source) { return Utf8ToText(AsBytes(source).bytes); }

Text Md5Value(TextView source, int32_t len) {
  if (len <= 0) return {};
  return Md5Hex(source).substr(0, static_cast<size_t>(len));
}

// A relative name lies under the program folder, as for the other file
// functions, so md5file finds what savefile wrote.
Text Md5FileValue(TextView file_path, int32_t len) {
  if (file_path.empty()) return {};
  const Text digest = Md5FileHex(AppFilePath(file_path));
  if (len <= 0 || digest.size() < 4) return {};
  return digest.substr(4, static_cast<size_t>(len));
}

ByteString GzEncodeValue(const Variant& source) {
  return ByteString{GzipCompress(AsBytes(source).bytes), kCodePageGbk};
}

// The content is handed back byte for byte: decoding it as GBK and encoding
// it again would only turn UTF-8 or binary content into question marks.
ByteString GzDecodeValue(const Variant& source) {
  return ByteString{GzipDecompress(AsBytes(source).bytes), kCodePageGbk};
}

}  // namespace leafcast
