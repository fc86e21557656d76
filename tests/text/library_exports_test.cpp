/*
 * Checks that PeExportNames returns the export names of a PE image and that LibraryExports reads
 * names from PE and ELF files and returns an empty list for anything else. TinyDll builds a small
 * .dll image byte by byte, and the offset constants name the fields the damage tests overwrite.
 * The PE tests check the names in table order, every truncated prefix of the image, single fields
 * set to hostile values, and random byte damage in a buffer of exact size. The last test compiles
 * a real shared library with the system C compiler and reads its ELF exports.
 */
#include "text/library_exports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "support/temp_folder.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing::TempFolder;
using testing::WriteBytes;

// Writes the low 16 bits of v little-endian, so 0x14C becomes the bytes 0x4C, 0x01.
void Put16(std::string& image, size_t at, uint32_t v) {
  image[at] = static_cast<char>(v & 0xFF);
  image[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
// Writes v as two little-endian halves, low half first: 0x1028 becomes 28 10 00 00.
void Put32(std::string& image, size_t at, uint32_t v) {
  Put16(image, at, v & 0xFFFF);
  Put16(image, at + 2, v >> 16);
}

// Field offsets of the image below, for the tests that damage it.
constexpr size_t kPeHeader = 0x40;
// Derived for the PE32 layout: 0x40 + 4 signature bytes + 20 COFF bytes + 0xE0 optional header
// bytes = 0x138.
constexpr size_t kSectionTable = 0x138;
// The section maps RVA 0x1000 to this file offset, so an RVA r lies at file offset r - 0x1000 +
// 0x200; name RVA 0x1060 is at 0x260.
constexpr size_t kExportDirectory = 0x200;

// A 768-byte PE32 (or PE32+) .dll with one section holding an export
// directory of three names, laid out as a linker does.
std::string TinyDll(bool pe32_plus = false) {
  // Zero-filled, so every field not written stays 0 and every string written below is followed by
  // a zero terminator.
  std::string image(0x300, '\0');
  image.replace(0, 2, "MZ");
  // Offset 0x3C holds the file offset of the "PE\0\0" signature.
  Put32(image, 0x3C, kPeHeader);
  image.replace(kPeHeader, 4, std::string("PE\0\0", 4));
  const size_t coff = kPeHeader + 4;
  Put16(image, coff, pe32_plus ? 0x8664 : 0x14C);
  Put16(image, coff + 2, 1);                         // sections
  Put16(image, coff + 16, pe32_plus ? 0xF0 : 0xE0);  // optional header size
  const size_t optional = coff + 20;
  Put16(image, optional, pe32_plus ? 0x20B : 0x10B);
  // This offset holds NumberOfRvaAndSizes (16). The export directory's RVA and size follow at +4
  // and +8.
  const size_t directories = optional + (pe32_plus ? 108 : 92);
  Put32(image, directories, 16);
  Put32(image, directories + 4, 0x1000);  // export directory RVA and size
  Put32(image, directories + 8, 0x100);
  // The section table follows the optional header directly, so its start uses the same 0xE0/0xF0
  // size written into the COFF header.
  const size_t section = optional + (pe32_plus ? 0xF0 : 0xE0);
  image.replace(section, 6, ".edata");
  Put32(image, section + 8, 0x100);  // virtual size, address; raw size, offset
  Put32(image, section + 12, 0x1000);
  Put32(image, section + 16, 0x100);
  Put32(image, section + 20, kExportDirectory);
  const size_t dir = kExportDirectory;
  // RVA 0x1050 maps to file offset 0x250, which is dir + 0x50, where "tiny.dll" is written.
  Put32(image, dir + 12, 0x1050);  // the library's name
  Put32(image, dir + 16, 1);       // ordinal base
  Put32(image, dir + 20, 3);       // functions
  Put32(image, dir + 24, 3);       // names
  // The three table RVAs map to dir + 0x28 (addresses), dir + 0x34 (name pointers) and dir + 0x40
  // (ordinals), which the loops below fill.
  Put32(image, dir + 28, 0x1028);
  Put32(image, dir + 32, 0x1034);
  Put32(image, dir + 36, 0x1040);
  // The function RVAs 0x2000..0x2002 lie outside the only section, yet the expected names do not
  // depend on them.
  for (uint32_t i = 0; i < 3; ++i) Put32(image, dir + 0x28 + 4 * i, 0x2000 + i);
  // These map to dir + 0x60, 0x66 and 0x6B. Each of them leaves one zero byte after its string
  // ("Alpha" ends at 0x64, with its zero byte at 0x65).
  const uint32_t name_rvas[] = {0x1060, 0x1066, 0x106B};
  for (uint32_t i = 0; i < 3; ++i) Put32(image, dir + 0x34 + 4 * i, name_rvas[i]);
  // Ordinals 0, 1, 2 are relative to the ordinal base of 1.
  for (uint32_t i = 0; i < 3; ++i) Put16(image, dir + 0x40 + 2 * i, i);
  image.replace(dir + 0x50, 8, "tiny.dll");
  image.replace(dir + 0x60, 5, "Alpha");
  image.replace(dir + 0x66, 4, "Beta");
  image.replace(dir + 0x6B, 5, "Gamma");
  return image;
}

const Names kTinyNames = {"Alpha", "Beta", "Gamma"};

TEST(PeExportsTest, NamesComeInTableOrder) {
  EXPECT_EQ(PeExportNames(TinyDll(false)), kTinyNames);
  EXPECT_EQ(PeExportNames(TinyDll(true)), kTinyNames);
}

TEST(PeExportsTest, ATruncatedImageGivesTheNamesInsideIt) {
  const std::string image = TinyDll();
  // Every prefix from empty to the whole image must give a prefix of the full name list, never a
  // longer or different one.
  for (size_t size = 0; size <= image.size(); ++size) {
    Names names = PeExportNames(std::string_view(image).substr(0, size));
    ASSERT_LE(names.size(), kTinyNames.size()) << size;
    EXPECT_TRUE(std::equal(names.begin(), names.end(), kTinyNames.begin())) << size;
  }
  // The cut falls after "Gam", at file offset 0x26E, so Gamma is dropped while Alpha and Beta keep
  // their terminators.
  EXPECT_EQ(PeExportNames(image.substr(0, 0x200 + 0x6B + 3)), (Names{"Alpha", "Beta"}));
}

TEST(PeExportsTest, HostileOffsetsGiveWhatLiesInsideTheImage) {
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    Names expected;
  };
  // Offsets: +24 is the name count, +32 the name table RVA, +0x38 the second name's RVA, and
  // kPeHeader + 24 + 96 the export directory RVA. kSectionTable + 20 is the section's raw offset
  // and +16 its raw size. kPeHeader + 6 is the section count, and kPeHeader + 24 is the optional
  // header magic.
  const Case cases[] = {
      {"a name count far beyond the table", kExportDirectory + 24, 0xFFFFFFFF, kTinyNames},
      {"the name table outside every section", kExportDirectory + 32, 0xFFFFFFF0, {}},
      {"a name outside every section", kExportDirectory + 0x38, 0x7FFFFFFF, {"Alpha"}},
      {"the PE header past the end", 0x3C, 0xFFFFFFF0, {}},
      {"the export directory past its section", kPeHeader + 24 + 96, 0x5000, {}},
      {"the section's data past the end", kSectionTable + 20, 0xFFFFFF00, {}},
      {"a section size that wraps", kSectionTable + 16, 0xFFFFFFFF, kTinyNames},
      {"a huge section count", kPeHeader + 6, 0xFFFF, kTinyNames},
      {"an unknown optional header", kPeHeader + 24, 0x999, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string image = TinyDll();
    // The section count is a 16-bit field, so only two bytes are written.
    if (c.at == kPeHeader + 6) {
      Put16(image, c.at, c.value);
    } else {
      Put32(image, c.at, c.value);
    }
    EXPECT_EQ(PeExportNames(image), c.expected);
  }
  // A name without its terminating zero at the very end of the file.
  std::string image = TinyDll().substr(0, 0x200 + 0x6B + 5);
  // The image ends at 0x270, where Gamma's terminator would be, so an unterminated name at the end
  // of the file is dropped.
  EXPECT_EQ(PeExportNames(image), (Names{"Alpha", "Beta"}));
}

TEST(PeExportsTest, RandomDamageNeverReadsOutsideTheImage) {
  // The fixed seed makes the damage repeatable from run to run.
  std::mt19937 random(12);
  const std::string original = TinyDll();
  for (int round = 0; round < 3000; ++round) {
    std::string image = original;
    // Each round overwrites 1 to 8 random bytes with random values.
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) image[random() % image.size()] = static_cast<char>(random());
    // Copied into a buffer of its own size, so a read past it is a real overrun.
    std::vector<char> exact(image.begin(), image.end());
    Names names = PeExportNames(std::string_view(exact.data(), exact.size()));
    // A loose bound; the test mainly relies on no read outside the exact-size buffer.
    EXPECT_LE(names.size(), image.size());
  }
}

TEST(LibraryExportsTest, ReadsPeAndElfFilesAndNothingElse) {
  TempFolder dir;
  WriteBytes(dir / "tiny.dll", TinyDll());
  EXPECT_EQ(LibraryExports(dir / "tiny.dll"), kTinyNames);

  dir.Write("lib.c",
            "int alpha(void) { return 1; }\n"
            "int beta(int x) { return x; }\n"
            "__attribute__((weak)) int weak_one(void) { return 2; }\n"
            "static int hidden_static(void) { return 3; }\n"
            "__attribute__((visibility(\"hidden\"))) int hidden_one(void) { return 4; }\n"
            "int data_value = 5;\n"
            "extern int puts(const char*);\n"
            "int user(void) { puts(\"x\"); return hidden_static() + hidden_one(); }\n");
  // This needs a C compiler named cc on the path; the ASSERT ends the test if the build fails.
  const std::string command = "cc -shared -fPIC -o '" + (dir / "libtiny.so").string() + "' '" +
                              (dir / "lib.c").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Names names = LibraryExports(dir / "libtiny.so");
  // Drops underscore-prefixed symbols the toolchain may add, so only lib.c's own names are
  // compared.
  std::erase_if(names, [](const std::string& n) { return n.starts_with("_"); });
  std::sort(names.begin(), names.end());
  // Static and hidden functions, data_value and the undefined puts are absent, while the weak
  // function is present.
  EXPECT_EQ(names, (Names{"alpha", "beta", "user", "weak_one"}));

  dir.Write("text.dll", "MZ but nothing more");
  dir.Write("plain.txt",
            "\x7f"
            "ELF and garbage");
  // Files that start with a PE or ELF magic but hold no valid structure give no names. So do a
  // missing path and a folder.
  EXPECT_EQ(LibraryExports(dir / "text.dll"), Names{});
  EXPECT_EQ(LibraryExports(dir / "plain.txt"), Names{});
  EXPECT_EQ(LibraryExports(dir / "missing.dll"), Names{});
  EXPECT_EQ(LibraryExports(dir.path()), Names{});
}

}  // namespace
}  // namespace leafcast
