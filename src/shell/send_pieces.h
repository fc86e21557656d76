#pragma once

// The piece files of a send: a local file goes to the send service in pieces
// of 1 MiB, each a file of its own in the data folder named after the file
// and the piece's number ("novel.txt.0", "novel.txt.1", ...), which the send
// script uploads one at a time.

#include <cstdint>
#include <vector>

#include "text/code_page.h"

namespace leafcast {

// The largest file a send takes, in bytes (20 MiB).
inline constexpr int64_t kSendLimitBytes = 20 * 1024 * 1024;
// The piece size when none is asked for.
inline constexpr int kDefaultPieceKB = 1024;
inline const Text kTxtExt = u".txt";
// The message of a file larger than kSendLimitBytes.
inline const Text kSendTooLargeMessage =
    u"\u60a8\u8f93\u5165\u7684\u6587\u4ef6\u592a\u5927\uff0c\u65e0\u6cd5\u53d1\u9001\uff01";

// "*" + TxtExt + ".*": the pieces of .txt files in the data folder.
Text PieceMask();

// DataPath + `file_name` (with its extension) + "." + `index`.
Text PiecePath(const Text& file_name, size_t index);

// The file's size in bytes; -1 when it cannot be found.
int64_t FindFileSize(const Text& file_name);

// The name a file is finished under: its file name with the first
// occurrence of its extension removed ("a.htm" gives "a").
Text SendFileNameOf(const Text& path);

struct SplitResult {
  // The piece paths in order; none for an empty file.
  std::vector<Text> pieces;
  // MD5 of exactly the bytes that were cut, lower-case hex: pieces and
  // announcement agree even when the file changes meanwhile.
  Text md5;
  int64_t size = 0;
  // More than `max_bytes`: nothing was cut.
  bool too_large = false;
};

// Reads the file once and cuts it into pieces of `piece_kb` KiB (0 means
// 1024), written under their piece names. Throws FileError when the file
// cannot be read or a piece cannot be written; pieces already written are
// deleted first, so a failure leaves none behind.
SplitResult SplitFile(const Text& file_name, int piece_kb, int64_t max_bytes = kSendLimitBytes);

// Deletes every file of the data folder whose name matches `mask`
// (WildcardMatch); folders are left alone. Failures are ignored.
void DeleteDataFiles(const Text& mask);

// Deletes the files named, ignoring any that are gone.
void DeleteFiles(const std::vector<Text>& paths);

}  // namespace leafcast
