/*
 * Computes MD5 digests through OpenSSL's EVP interface and renders them as lower-case hexadecimal
 * text. Each public function gets a new context from NewMd5 and feeds it bytes: a whole buffer, a
 * text encoded as ASCII, or a file's chunks in read order. Finish then renders the digest. The
 * unique_ptr frees the context on every path, exceptions included.
 */
#include "text/md5.h"

#include <openssl/evp.h>

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "text/file_bytes.h"
#include "text/stop_check.h"

namespace leafcast {
namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// Each byte becomes two digits, high nibble first, so 0xA3 gives "a3".
Text ToHex(const unsigned char* digest, unsigned int size) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  Text out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 15]);
  }
  return out;
}

DigestContext NewMd5() {
  DigestContext ctx(EVP_MD_CTX_new());
  // Allocation and initialisation failures both end in this exception, so callers never get a null
  // context.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 is not available");
  }
  return ctx;
}

Text Finish(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // OpenSSL stores the digest length in size, which is 16 for MD5 and gives 32 digits.
  EVP_DigestFinal_ex(ctx, digest, &size);
  return ToHex(digest, size);
}

}  // namespace

Text Md5OfBytes(std::string_view bytes) {
  auto ctx = NewMd5();
  EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
  return Finish(ctx.get());
}

Text Md5Hex(TextView s) { return Md5OfBytes(Encode(s, kCodePageAscii)); }

Text Md5FileHex(const std::filesystem::path& file_name) {
  std::error_code ec;
  if (!std::filesystem::exists(file_name, ec)) return {};
  // A device or a FIFO has no content to hash, and reading one never ends.
  if (!std::filesystem::is_regular_file(file_name, ec)) return {};
  auto ctx = NewMd5();
  try {
    ReadFileChunks(file_name, [&ctx](std::string_view piece) {
      EVP_DigestUpdate(ctx.get(), piece.data(), piece.size());
    });
  } catch (const FileError&) {
    // A stop and a file that cannot be opened are errors; a failed read
    // gives "".
    if (ThisThreadStopRequested()) throw;
    // Once the read has failed, checking readability separates a file that cannot be opened, which
    // throws with access's errno, from a failed read.
    if (::access(file_name.c_str(), R_OK) != 0) {
      throw std::system_error(errno, std::generic_category(),
                              "Cannot open file \"" + file_name.string() + "\"");
    }
    return {};
  }
  return Finish(ctx.get());
}

}  // namespace leafcast
