/*
 * Compresses and unpacks gzip data over zlib's raw deflate, building and parsing the RFC 1952
 * header and trailer here. To decompress, SkipHeader finds where the deflate stream starts and
 * InflateMember inflates it, checks the trailer's CRC-32 and length, and returns the bytes
 * consumed. GzipDecompress repeats this while the next bytes carry the gzip magic. GzReadFile and
 * GzSaveFile apply this to files under the application path, falling back to plain bytes when the
 * data is not gzip or compression fails.
 */
#include "text/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "text/app_path.h"
#include "text/file_bytes.h"
#include "text/file_name.h"

namespace leafcast {
namespace {

// The single message used for every kind of malformed input.
constexpr char kDataError[] = "Data error";
constexpr size_t kChunk = 64 * 1024;
// zlib counts in uInt; feed large inputs in slices it can take.
constexpr size_t kMaxSlice = size_t{1} << 30;

// These are the FHCRC, FEXTRA, FNAME and FCOMMENT bits of the FLG byte. Bit 0 (FTEXT) is accepted
// and ignored.
constexpr unsigned char kFlagHeaderCrc = 2;
constexpr unsigned char kFlagExtra = 4;
constexpr unsigned char kFlagName = 8;
constexpr unsigned char kFlagComment = 16;

unsigned char ByteAt(std::string_view data, size_t i) {
  return static_cast<unsigned char>(data[i]);
}

// The caller ensures that four bytes lie at `at`.
uint32_t ReadLe32(std::string_view data, size_t at) {
  return static_cast<uint32_t>(ByteAt(data, at)) |
         static_cast<uint32_t>(ByteAt(data, at + 1)) << 8 |
         static_cast<uint32_t>(ByteAt(data, at + 2)) << 16 |
         static_cast<uint32_t>(ByteAt(data, at + 3)) << 24;
}

void AppendLe32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>(value >> shift & 0xFF));
}

bool StartsMember(std::string_view data) {
  return data.size() >= 2 && ByteAt(data, 0) == 0x1F && ByteAt(data, 1) == 0x8B;
}

// The offset of the deflate stream after a member's header.
size_t SkipHeader(std::string_view data) {
  // The header is a fixed 10 bytes. Byte 2 must be 8 (deflate), and any FLG value of 32 or more
  // has a reserved bit set.
  if (data.size() < 10 || !StartsMember(data) || ByteAt(data, 2) != 8 || ByteAt(data, 3) >= 32) {
    throw GzipError(kDataError);
  }
  unsigned char flags = ByteAt(data, 3);
  size_t pos = 10;
  if (flags & kFlagExtra) {
    // Remaining bytes are compared with the needed count before pos advances, so pos never passes
    // the end. For example, extra length bytes 05 00 skip 2 + 5 bytes.
    if (data.size() - pos < 2) throw GzipError(kDataError);
    size_t length = ByteAt(data, pos) | static_cast<size_t>(ByteAt(data, pos + 1)) << 8;
    pos += 2;
    if (data.size() - pos < length) throw GzipError(kDataError);
    pos += length;
  }
  // The name and the comment are each zero-terminated, and they are skipped in that order.
  for (unsigned char field : {kFlagName, kFlagComment}) {
    if (!(flags & field)) continue;
    size_t zero = data.find('\0', pos);
    if (zero == std::string_view::npos) throw GzipError(kDataError);
    pos = zero + 1;
  }
  if (flags & kFlagHeaderCrc) {
    if (data.size() - pos < 2) throw GzipError(kDataError);
    // The two header-CRC bytes are stepped over without being checked.
    pos += 2;
  }
  return pos;
}

class Inflater {
 public:
  Inflater() {
    // Negative window bits make zlib expect a bare deflate stream, since SkipHeader and the
    // trailer check handle the gzip framing.
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw GzipError(kDataError);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() { inflateEnd(&stream_); }
  z_stream* operator->() { return &stream_; }
  z_stream* get() { return &stream_; }

 private:
  z_stream stream_{};
};

class Deflater {
 public:
  Deflater() {
    // This is raw deflate as well, with memLevel 8, zlib's default.
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      throw GzipError("Compression failed");
    }
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater() { deflateEnd(&stream_); }
  z_stream* operator->() { return &stream_; }
  z_stream* get() { return &stream_; }

 private:
  z_stream stream_{};
};

// Inflates one member starting at its header, appending to `out`; returns the
// bytes the member took.
size_t InflateMember(std::string_view data, Bytes& out, size_t output_limit) {
  size_t pos = SkipHeader(data);
  Inflater inflater;
  const size_t start = out.size();
  // crc32 with a null buffer returns the initial CRC value.
  uLong crc = crc32(0, nullptr, 0);
  char chunk[kChunk];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // A new slice is fed only after zlib has used the last one. Slices are capped because avail_in
    // is a uInt.
    if (inflater->avail_in == 0) {
      // The input ran out before the deflate stream ended, so the member is truncated.
      if (pos == data.size()) throw GzipError(kDataError);
      size_t slice = std::min(data.size() - pos, kMaxSlice);
      inflater->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + pos));
      inflater->avail_in = static_cast<uInt>(slice);
      pos += slice;
    }
    inflater->next_out = reinterpret_cast<Bytef*>(chunk);
    inflater->avail_out = static_cast<uInt>(sizeof chunk);
    rc = inflate(inflater.get(), Z_NO_FLUSH);
    // Z_BUF_ERROR only means that no progress was possible. The next pass refills the input or
    // throws.
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw GzipError(kDataError);
    size_t produced = sizeof chunk - inflater->avail_out;
    // The room left is the limit minus everything already in out, earlier members included. With
    // limit 100 and 90 bytes held, producing 20 throws.
    if (produced > output_limit - std::min(output_limit, out.size())) {
      throw GzipError("Decompressed data too large");
    }
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk), static_cast<uInt>(produced));
    out.append(chunk, produced);
  }
  // Input handed to zlib but not used by the deflate stream starts the trailer.
  pos -= inflater->avail_in;
  // The trailer is the CRC-32 followed by ISIZE, 4 bytes each.
  if (data.size() - pos < 8) throw GzipError(kDataError);
  // ISIZE is this member's output length modulo 2^32, counted from start.
  uint32_t length = static_cast<uint32_t>((out.size() - start) & 0xFFFFFFFFu);
  if (ReadLe32(data, pos) != static_cast<uint32_t>(crc) || ReadLe32(data, pos + 4) != length) {
    throw GzipError(kDataError);
  }
  return pos + 8;
}

}  // namespace

Bytes GzipCompress(std::string_view data) {
  // No file name, time or other flags are recorded.
  Bytes out("\x1F\x8B\x08\0\0\0\0\0\0\0", 10);
  Deflater deflater;
  char chunk[kChunk];
  size_t pos = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (deflater->avail_in == 0 && pos < data.size()) {
      size_t slice = std::min(data.size() - pos, kMaxSlice);
      deflater->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + pos));
      deflater->avail_in = static_cast<uInt>(slice);
      pos += slice;
    }
    // Once all input has been handed over, Z_FINISH is passed. deflate returns Z_OK while it still
    // has output, so the loop keeps draining into fresh chunks until Z_STREAM_END. Empty data
    // finishes on the first call.
    int flush = pos == data.size() ? Z_FINISH : Z_NO_FLUSH;
    deflater->next_out = reinterpret_cast<Bytef*>(chunk);
    deflater->avail_out = static_cast<uInt>(sizeof chunk);
    rc = deflate(deflater.get(), flush);
    if (rc == Z_STREAM_ERROR) throw GzipError("Compression failed");
    out.append(chunk, sizeof chunk - deflater->avail_out);
  }
  uLong crc = crc32(0, nullptr, 0);
  // The CRC is taken in slices because crc32 also counts in uInt.
  for (size_t at = 0; at < data.size(); at += kMaxSlice) {
    size_t slice = std::min(data.size() - at, kMaxSlice);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + at), static_cast<uInt>(slice));
  }
  AppendLe32(out, static_cast<uint32_t>(crc));
  AppendLe32(out, static_cast<uint32_t>(data.size() & 0xFFFFFFFFu));
  return out;
}

Bytes GzipDecompress(std::string_view data, size_t output_limit) {
  Bytes out;
  size_t used = InflateMember(data, out, output_limit);
  // Concatenated members "ab" and "cd" give "abcd". The loop stops at the first bytes that are not
  // the gzip magic.
  while (StartsMember(data.substr(used))) {
    used += InflateMember(data.substr(used), out, output_limit);
  }
  return out;
}

Text GzReadFile(TextView file_name) {
  std::filesystem::path path = AppFilePath(file_name);
  std::error_code ec;
  // A folder, a device or a FIFO reads as a missing file.
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  Bytes raw = ReadFileBytes(path);
  try {
    return DecodeTextFileBytes(GzipDecompress(raw));
  } catch (const GzipError&) {
    // Any GzipError falls back to the raw bytes, including damaged gzip and output beyond the
    // default limit.
    return DecodeTextFileBytes(raw);
  }
}

bool GzSaveFile(TextView file_name, std::string_view body) {
  bool compressed = true;
  Bytes bytes;
  try {
    bytes = GzipCompress(body);
  } catch (const GzipError&) {
    compressed = false;
    bytes.assign(body);
  }
  try {
    std::filesystem::path path = AppFilePath(file_name);
    // With is_file_path set, only the parent folder is created.
    ForceFolder(PathToText(path), true);
    WriteFileBytes(path, bytes, WriteMode::kReplace);
  } catch (const FileError&) {
    return false;
  }
  return compressed;
}

}  // namespace leafcast
