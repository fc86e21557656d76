#pragma once

// TCfg: the configuration store behind data/cfg.ini, one name=value entry per
// line.
//
// Names are written in upper case and looked up without regard to case; the
// first matching line wins. Writing a name saves the whole list at once, so a
// reload never loses a write. The file keeps the encoding it was read in
// (byte-order mark, UTF-8 or GBK), lines end in CR LF, and a line whose bytes
// do not decode is written back byte for byte. A save goes to a temporary
// file that is then renamed over cfg.ini, so a crash never leaves half a file.
//
// Threads: every operation takes the store's one lock for its whole run, so
// scripts on their threads and pages on the main thread may share it.

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "text/code_page.h"

namespace leafcast {

class TCfg {
 public:
  // Loads the list from `file_name` (an empty name reloads from CfgFile),
  // creating the file's folder when missing. A missing file gives an empty
  // list. Throws FileError when the file exists but cannot be read.
  void CfgLoad(const Text& file_name);

  // Before the first CfgLoad every read returns `default_value` and writes
  // nothing. With `write`, the entry is set to `default_value` (an empty
  // one removes it) and the list is saved; the save throws FileError, and a
  // value holding a line break throws std::invalid_argument (it would come
  // back as a line of its own).
  Text CfgStr(const Text& name, const Text& default_value, bool write);
  // The entry's value converted; ConversionError when the entry is missing
  // or does not convert (the default is returned only without a store).
  int32_t CfgInt(const Text& name, int32_t default_value, bool write);
  bool CfgBool(const Text& name, bool default_value, bool write);

  bool Loaded() const;
  Text CfgFile() const;
  // The lines as they are held, for diagnostics and tests.
  std::vector<Text> Lines() const;

 private:
  enum class Encoding { kAnsi, kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };
  struct Line {
    Text text;
    // The line's bytes when they do not survive decoding and encoding.
    std::optional<Bytes> raw;
  };

  // Under mutex_: the value text of the first line named `name`, if any.
  std::optional<Text> Value(const Text& name) const;
  void SetValue(const Text& upper_name, const Text& value);
  void Save();
  Bytes FileBytes() const;

  mutable std::mutex mutex_;
  bool loaded_ = false;
  Text cfg_file_;
  Encoding encoding_ = Encoding::kAnsi;
  std::vector<Line> lines_;
};

}  // namespace leafcast
