/*
 * Lists the names of functions that an ELF file exports, read from its dynamic symbol table
 * through libelf. ElfExportNames opens the file, walks every SHT_DYNSYM section and keeps each
 * symbol that IsExportedFunction accepts. Any failure gives an empty or partial list, never an
 * error. The libelf handle is declared after the descriptor, so elf_end runs before close.
 */
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <memory>

#include "text/library_exports.h"

namespace leafcast {
namespace {

struct ElfCloser {
  void operator()(Elf* elf) const { elf_end(elf); }
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Accepts defined functions, GNU indirect ones included, with global or weak binding and default
// visibility. The null symbol at index 0 and imported functions (SHN_UNDEF) both fail.
bool IsExportedFunction(const GElf_Sym& symbol) {
  const int type = GELF_ST_TYPE(symbol.st_info);
  const int binding = GELF_ST_BIND(symbol.st_info);
  return (type == STT_FUNC || type == STT_GNU_IFUNC) && symbol.st_shndx != SHN_UNDEF &&
         (binding == STB_GLOBAL || binding == STB_WEAK) &&
         GELF_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT;
}

}  // namespace

std::vector<std::string> ElfExportNames(const std::filesystem::path& file) {
  std::vector<std::string> names;
  // libelf requires elf_version to be called before elf_begin.
  if (elf_version(EV_CURRENT) == EV_NONE) return names;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return names;
  std::unique_ptr<Elf, ElfCloser> elf(elf_begin(fd.get(), ELF_C_READ, nullptr));
  if (!elf || elf_kind(elf.get()) != ELF_K_ELF) return names;
  Elf_Scn* section = nullptr;
  while ((section = elf_nextscn(elf.get(), section)) != nullptr) {
    GElf_Shdr header;
    if (!gelf_getshdr(section, &header) || header.sh_type != SHT_DYNSYM) continue;
    Elf_Data* data = elf_getdata(section, nullptr);
    if (!data || header.sh_entsize == 0) continue;
    const size_t count = data->d_size / header.sh_entsize;
    for (size_t i = 0; i < count; ++i) {
      GElf_Sym symbol;
      if (!gelf_getsym(data, static_cast<int>(i), &symbol) || !IsExportedFunction(symbol)) continue;
      // The sh_link of a dynamic symbol section gives the index of its string table.
      const char* name = elf_strptr(elf.get(), header.sh_link, symbol.st_name);
      if (name && *name) names.emplace_back(name);
    }
  }
  return names;
}

}  // namespace leafcast
