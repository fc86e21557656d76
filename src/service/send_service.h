#pragma once

// The send service: what the send script talks to when a finished download
// goes to the phone. A session (one send address) takes a file as an MD5
// announcement, numbered pieces and a finish request naming the file; the
// finished file is stored under the sent folder and shown by a result page.
//
// Pieces may arrive more than once (a repeated upload replaces the piece) and
// in any order; the finish request puts pieces 0..n-1 together and checks
// them against the announced MD5, so a cut-off or missing piece never becomes
// a stored file. Every member is thread-safe.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace leafcast::service {

// What a step answers, as the send script reads it: the result variables
// that are set (the others stay unset) and, on refusal, why.
struct SendAnswer {
  std::optional<bool> succ;
  std::optional<bool> exists;
  std::optional<std::string> url;  // result page, relative to the service ("/quillbay/?...")
  std::string error;               // UTF-8; empty unless refused
};

class SendService {
 public:
  static constexpr size_t kMaxPieceBytes = 1024 * 1024;
  static constexpr size_t kMaxFileBytes = 20 * 1024 * 1024;

  explicit SendService(std::filesystem::path sent_folder);

  // A new send address's unguessable session id.
  std::string NewSession();
  bool HasSession(const std::string& session) const;

  SendAnswer Announce(const std::string& session, std::string_view md5_hex);
  // `piece_name` is the uploaded file's name, "<name>.<ext>.<index>". A
  // piece that comes with its MD5 in hex (all 32 digits or, as md5file
  // gives it, the last 28) must match it: an upload damaged on the way is
  // refused at once instead of at the finish.
  SendAnswer PutPiece(const std::string& session, std::string_view piece_name, std::string bytes,
                      std::string_view piece_md5 = {});
  // `file_name` is UTF-8, the name the file is stored under.
  SendAnswer Finish(const std::string& session, std::string_view file_name);
  SendAnswer SendAddress(const std::string& session, std::string_view address);

  // A stored file's path by its name; nothing for a name that is not a plain
  // file name or not stored.
  std::optional<std::filesystem::path> SentFile(std::string_view file_name) const;

  // The unguessable token under which the local network may fetch a stored
  // file (the same token for the same name during a run), and the file of a
  // token; nothing for an unknown token or a file no longer stored.
  std::string ShareToken(std::string_view file_name);
  std::optional<std::filesystem::path> SharedFile(const std::string& token) const;

  const std::filesystem::path& SentFolder() const { return sent_folder_; }

  // True for a name that may be a file in the sent folder: not empty, no
  // path separator, no leading "." (so no "." or ".."), no control
  // character, valid UTF-8, at most 255 bytes.
  static bool IsPlainFileName(std::string_view name);

  // The result page address for a stored file and for a sent address.
  static std::string FileResultUrl(std::string_view file_name);
  static std::string AddressResultUrl(std::string_view address);

 private:
  struct Session {
    std::string md5;                       // announced, lower-case hex
    std::map<size_t, std::string> pieces;  // by index
    size_t piece_bytes = 0;
    unsigned long long last_use = 0;
  };

  Session* Find(const std::string& session);
  std::optional<std::string> StoredFileWithMd5(const std::string& md5) const;

  std::filesystem::path sent_folder_;
  mutable std::mutex mutex_;
  std::map<std::string, Session> sessions_;
  std::map<std::string, std::string> share_tokens_;  // file name -> token
  std::map<std::string, std::string> shared_files_;  // token -> file name
  unsigned long long use_counter_ = 0;
};

}  // namespace leafcast::service
