/*
 * Lists the exported names of a PE image held in memory. PeImage::ExportNames calls ReadHeaders
 * first: it checks the MZ and PE signatures, records the export directory's address and collects
 * the section headers. FileOffset then maps addresses to file offsets through those sections.
 * Every read goes through ImageReader, which yields nullopt rather than leaving the image, so
 * malformed input gives an empty or shortened list and never an error.
 */
#include <cstdint>
#include <optional>

#include "text/library_exports.h"

namespace leafcast {
namespace {

// Little-endian reads that fail instead of reading past the image.
class ImageReader {
 public:
  explicit ImageReader(std::string_view image) : image_(image) {}

  std::optional<uint32_t> U16(uint64_t offset) const { return Read(offset, 2); }
  std::optional<uint32_t> U32(uint64_t offset) const { return Read(offset, 4); }

  // The zero-terminated text at `offset`; nullopt when it runs off the end.
  std::optional<std::string> Name(uint64_t offset) const {
    if (offset >= image_.size()) return std::nullopt;
    const size_t end = image_.find('\0', offset);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(image_.substr(offset, end - offset));
  }

  uint64_t size() const { return image_.size(); }

 private:
  std::optional<uint32_t> Read(uint64_t offset, int bytes) const {
    // Subtracting instead of adding keeps offset + bytes from wrapping for huge offsets.
    if (offset > image_.size() || image_.size() - offset < static_cast<uint64_t>(bytes)) {
      return std::nullopt;
    }
    uint32_t value = 0;
    // Bytes are read from last to first, so the first byte lands lowest: 4D 5A reads as 0x5A4D.
    for (int i = bytes - 1; i >= 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(image_[offset + i]);
    }
    return value;
  }

  std::string_view image_;
};

struct Section {
  uint32_t virtual_address;
  uint32_t virtual_size;
  uint32_t raw_offset;
  uint32_t raw_size;
};

constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint32_t kPe32Magic = 0x10b;
constexpr uint32_t kPe32PlusMagic = 0x20b;
constexpr uint64_t kCoffHeaderSize = 20;
constexpr uint64_t kSectionHeaderSize = 40;

class PeImage {
 public:
  explicit PeImage(std::string_view image) : reader_(image) {}

  std::vector<std::string> ExportNames() {
    std::vector<std::string> names;
    if (!ReadHeaders()) return names;
    auto directory = FileOffset(export_rva_);
    if (!directory) return names;
    // In the export directory, offset 24 holds the number of names and offset 32 the address of
    // the table of name addresses.
    auto count = reader_.U32(*directory + 24);
    auto name_table_rva = reader_.U32(*directory + 32);
    if (!count || !name_table_rva) return names;
    for (uint32_t i = 0; i < *count; ++i) {
      // Entries are 4 bytes each, and the 64-bit arithmetic keeps a large count from wrapping the
      // address.
      auto entry = FileOffset(uint64_t{*name_table_rva} + uint64_t{4} * i);
      // Any unreadable entry or name ends the walk; names gathered before it are kept.
      if (!entry) break;
      auto name_rva = reader_.U32(*entry);
      if (!name_rva) break;
      auto name_offset = FileOffset(*name_rva);
      auto name = name_offset ? reader_.Name(*name_offset) : std::nullopt;
      if (!name) break;
      if (!name->empty()) names.push_back(std::move(*name));
    }
    return names;
  }

 private:
  bool ReadHeaders() {
    if (reader_.U16(0) != 0x5A4D) return false;  // "MZ"
    // Offset 0x3C holds the file offset of the PE signature.
    auto pe = reader_.U32(0x3C);
    if (!pe || reader_.U32(*pe) != kPeSignature) return false;
    const uint64_t coff = uint64_t{*pe} + 4;
    auto section_count = reader_.U16(coff + 2);
    auto optional_size = reader_.U16(coff + 16);
    if (!section_count || !optional_size) return false;
    const uint64_t optional = coff + kCoffHeaderSize;
    auto magic = reader_.U16(optional);
    uint64_t directories = 0;
    // The count of data directories sits at 92 bytes into a PE32 optional header and at 108 into a
    // PE32+ one. The export directory is the first entry, 4 bytes after the count.
    if (magic == kPe32Magic) {
      directories = 92;
    } else if (magic == kPe32PlusMagic) {
      directories = 108;
    } else {
      return false;
    }
    auto directory_count = reader_.U32(optional + directories);
    if (!directory_count || *directory_count < 1) return false;
    auto export_rva = reader_.U32(optional + directories + 4);
    // A zero address means the image has no export directory.
    if (!export_rva || *export_rva == 0) return false;
    export_rva_ = *export_rva;
    // The section table follows the optional header, whose size is the declared one, not the
    // standard one.
    const uint64_t table = optional + *optional_size;
    for (uint32_t i = 0; i < *section_count; ++i) {
      const uint64_t at = table + kSectionHeaderSize * i;
      auto vsize = reader_.U32(at + 8);
      auto vaddr = reader_.U32(at + 12);
      auto rsize = reader_.U32(at + 16);
      auto roffset = reader_.U32(at + 20);
      // A section header cut off by the end of the image ends the table; earlier sections stay
      // usable.
      if (!vsize || !vaddr || !rsize || !roffset) break;
      sections_.push_back({*vaddr, *vsize, *roffset, *rsize});
    }
    return true;
  }

  // The file offset of an address of the loaded image; only bytes stored in
  // the file count (not the zero-filled tail of a section).
  std::optional<uint64_t> FileOffset(uint64_t rva) const {
    // The first matching section wins. For example, a section at 0x1000 with raw offset 0x400 and
    // raw size 0x200 maps 0x1010 to 0x410 and skips 0x1200.
    for (const Section& s : sections_) {
      if (rva < s.virtual_address) continue;
      const uint64_t into = rva - s.virtual_address;
      if (into >= s.raw_size) continue;
      const uint64_t offset = uint64_t{s.raw_offset} + into;
      if (offset >= reader_.size()) return std::nullopt;
      return offset;
    }
    return std::nullopt;
  }

  ImageReader reader_;
  uint32_t export_rva_ = 0;
  std::vector<Section> sections_;
};

}  // namespace

std::vector<std::string> PeExportNames(std::string_view image) {
  return PeImage(image).ExportNames();
}

}  // namespace leafcast
