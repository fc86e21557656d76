/*
 * Carries a file from the send script through a session. NewSession makes an id, Announce records
 * the MD5, and PutPiece collects numbered pieces. Finish joins the pieces, checks them against the
 * MD5 and writes the file into the sent folder. One mutex guards the sessions, the two share-token
 * maps and the use counter, and Finish writes the file after releasing it. Sessions are capped at
 * kMaxSessions by evicting the least recently touched one.
 */
#include "service/send_service.h"

#include <fstream>
#include <random>
#include <system_error>

#include "text/code_page.h"
#include "text/md5.h"
#include "text/url.h"

namespace leafcast::service {
namespace {

namespace fs = std::filesystem;

// Sessions kept at once; the least recently used goes first, so a client
// that opens send addresses in a loop cannot exhaust memory.
constexpr size_t kMaxSessions = 16;

std::string Narrow(const Text& ascii) { return TextToUtf8(ascii); }

// Percent-encodes a UTF-8 value for a result page query, then narrows UrlEncode's Text back to a
// std::string.
std::string Encode(std::string_view utf8) { return Narrow(UrlEncode(utf8, false)); }

SendAnswer Refuse(std::string why) {
  SendAnswer answer;
  answer.succ = false;
  answer.error = std::move(why);
  return answer;
}

bool IsLowerHex32(std::string_view s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// 128 random bits as 32 lower-case hex digits.
std::string RandomToken() {
  std::random_device random;
  std::string id;
  static const char kHex[] = "0123456789abcdef";
  // Each std::random_device call supplies the 4 bits of one digit: 32 digits, 128 bits.
  for (int i = 0; i < 32; ++i) id += kHex[random() & 15];
  return id;
}

// Scripts get a file's MD5 from md5file, which gives the last 28 of its 32
// digits; a tail of at least that length, in either letter case, counts.
bool Md5Matches(const std::string& md5, std::string_view given) {
  // given must have 28 to 32 digits and is compared with the tail of md5 of the same length; 28
  // digits are checked against md5 digits 5 to 32. A-F in given are lowered first.
  if (given.size() < 28 || given.size() > md5.size()) return false;
  const std::string_view tail = std::string_view(md5).substr(md5.size() - given.size());
  for (size_t i = 0; i < given.size(); ++i) {
    char c = given[i];
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// "novel.txt.12" -> 12; nothing when the name does not end in "." and digits.
std::optional<size_t> PieceIndex(std::string_view piece_name) {
  const size_t dot = piece_name.rfind('.');
  // No dot or a trailing dot gives nothing ("12", "novel.txt."); at most 4 digits, so an index is
  // below 10000.
  if (dot == std::string_view::npos || dot + 1 == piece_name.size()) return std::nullopt;
  std::string_view digits = piece_name.substr(dot + 1);
  if (digits.size() > 4) return std::nullopt;
  size_t index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  return index;
}

}  // namespace

SendService::SendService(fs::path sent_folder) : sent_folder_(std::move(sent_folder)) {}

bool SendService::IsPlainFileName(std::string_view name) {
  // A leading dot also keeps "." and ".." and the service's own part files out.
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  // Bytes are read unsigned, so UTF-8 bytes of 0x80 and above pass here; IsValidUtf8 checks them
  // instead.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
  }
  return IsValidUtf8(name);
}

std::string SendService::FileResultUrl(std::string_view file_name) {
  return "/quillbay/?ac=sent&name=" + Encode(file_name);
}

std::string SendService::AddressResultUrl(std::string_view address) {
  return "/quillbay/?ac=sent&link=" + Encode(address);
}

std::string SendService::NewSession() {
  // The token is drawn before the lock is taken.
  std::string id = RandomToken();
  std::lock_guard lock(mutex_);
  // At the cap, a linear scan finds the session with the smallest last_use and drops it along with
  // its pieces.
  if (sessions_.size() >= kMaxSessions) {
    auto oldest = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
      if (it->second.last_use < oldest->second.last_use) oldest = it;
    }
    sessions_.erase(oldest);
  }
  // use_counter_ only grows, so a later touch always gives a larger last_use.
  sessions_[id].last_use = ++use_counter_;
  return id;
}

bool SendService::HasSession(const std::string& session) const {
  std::lock_guard lock(mutex_);
  return sessions_.contains(session);
}

// Callers must hold mutex_. Each lookup counts as a use, so an active upload is not evicted by new
// addresses.
SendService::Session* SendService::Find(const std::string& session) {
  auto it = sessions_.find(session);
  if (it == sessions_.end()) return nullptr;
  it->second.last_use = ++use_counter_;
  return &it->second;
}

std::optional<std::string> SendService::StoredFileWithMd5(const std::string& md5) const {
  std::error_code ec;
  // An error ends the scan, so a missing sent folder gives no match. Each regular file is hashed
  // in full, and the first one with the same MD5 is returned.
  for (fs::directory_iterator it(sent_folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    try {
      if (Narrow(Md5FileHex(it->path())) == md5) return it->path().filename().string();
    } catch (const std::system_error&) {
      // An unreadable file is not the announced one.
    }
  }
  return std::nullopt;
}

SendAnswer SendService::Announce(const std::string& session, std::string_view md5_hex) {
  std::string md5(md5_hex);
  // Upper-case hex is folded first, so either case is accepted and stored lower-case; the refusal
  // quotes at most 64 bytes of the input.
  for (char& c : md5) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!IsLowerHex32(md5)) return Refuse("not an MD5: " + std::string(md5_hex.substr(0, 64)));
  std::lock_guard lock(mutex_);
  Session* s = Find(session);
  if (s == nullptr) return Refuse("unknown send address");
  // A new announcement drops the pieces of an earlier one, so a session can restart a file.
  s->md5 = md5;
  s->pieces.clear();
  s->piece_bytes = 0;
  SendAnswer answer;
  // If the sent folder already holds a file with this MD5, the answer sets exists and that file's
  // url instead of succ, so the script need not upload it.
  if (auto stored = StoredFileWithMd5(md5)) {
    answer.exists = true;
    answer.url = FileResultUrl(*stored);
  } else {
    answer.succ = true;
  }
  return answer;
}

SendAnswer SendService::PutPiece(const std::string& session, std::string_view piece_name,
                                 std::string bytes, std::string_view piece_md5) {
  // The name, size and piece MD5 checks need no session state, so they run before the lock.
  const auto index = PieceIndex(piece_name);
  if (!index) return Refuse("not a piece name: " + std::string(piece_name.substr(0, 64)));
  if (bytes.size() > kMaxPieceBytes) return Refuse("piece larger than 1 MiB");
  if (!piece_md5.empty() && !Md5Matches(Narrow(Md5OfBytes(bytes)), piece_md5)) {
    return Refuse("piece " + std::to_string(*index) + " arrived damaged");
  }
  std::lock_guard lock(mutex_);
  Session* s = Find(session);
  if (s == nullptr) return Refuse("unknown send address");
  if (s->md5.empty()) return Refuse("no file announced");
  auto old = s->pieces.find(*index);
  const size_t replaced = old == s->pieces.end() ? 0 : old->second.size();
  // A repeated piece first gives back its old size: with 20 MiB stored, replacing a 1 MiB piece
  // with another 1 MiB piece stays at 20 MiB and is accepted. replaced is part of piece_bytes, so
  // the subtraction cannot wrap.
  if (s->piece_bytes - replaced + bytes.size() > kMaxFileBytes) {
    return Refuse("file larger than 20 MiB");
  }
  s->piece_bytes = s->piece_bytes - replaced + bytes.size();
  s->pieces[*index] = std::move(bytes);
  SendAnswer answer;
  answer.succ = true;
  return answer;
}

SendAnswer SendService::Finish(const std::string& session, std::string_view file_name) {
  if (!IsPlainFileName(file_name)) return Refuse("refused file name");
  std::string content;
  std::string md5;
  {
    std::lock_guard lock(mutex_);
    Session* s = Find(session);
    if (s == nullptr) return Refuse("unknown send address");
    if (s->md5.empty()) return Refuse("no file announced");
    size_t expected = 0;
    // The map iterates in index order, so a gap shows as an index ahead of expected: pieces 0, 1
    // and 3 are refused with "piece 2 is missing". A missing tail is caught by the MD5 check
    // below.
    for (const auto& [index, piece] : s->pieces) {
      if (index != expected) return Refuse("piece " + std::to_string(expected) + " is missing");
      content += piece;
      ++expected;
    }
    md5 = s->md5;
    if (Narrow(Md5OfBytes(content)) != md5) {
      return Refuse("the pieces do not add up to the announced file");
    }
    // The session is emptied before the file is written; if writing then fails, the file must be
    // announced and sent again.
    s->md5.clear();
    s->pieces.clear();
    s->piece_bytes = 0;
  }
  // Written beside its final name and renamed, so a reader never sees half.
  std::error_code ec;
  fs::create_directories(sent_folder_, ec);
  const fs::path target = sent_folder_ / fs::path(std::string(file_name));
  // The leading dot keeps the temporary file out of SentFile and IsPlainFileName. Naming it after
  // the session keeps two sessions' writes apart.
  const fs::path temp = sent_folder_ / (".part-" + session);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) return Refuse("cannot store the file");
  }
  // std::filesystem::rename replaces an existing file of the target name.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return Refuse("cannot store the file");
  }
  // A success sets only url; succ stays unset.
  SendAnswer answer;
  answer.url = FileResultUrl(file_name);
  return answer;
}

SendAnswer SendService::SendAddress(const std::string& session, std::string_view address) {
  // Only the scheme is checked; the address is then percent-encoded into the result page link.
  if (address.substr(0, 7) != "http://" && address.substr(0, 8) != "https://") {
    return Refuse("not a web address");
  }
  std::lock_guard lock(mutex_);
  // The lookup also counts as a use of the session.
  if (Find(session) == nullptr) return Refuse("unknown send address");
  SendAnswer answer;
  answer.url = AddressResultUrl(address);
  return answer;
}

std::string SendService::ShareToken(std::string_view file_name) {
  std::lock_guard lock(mutex_);
  const std::string name(file_name);
  // Tokens are never removed, so a name keeps its token for the whole run even if its file is
  // replaced.
  auto it = share_tokens_.find(name);
  if (it != share_tokens_.end()) return it->second;
  std::string token = RandomToken();
  share_tokens_[name] = token;
  shared_files_[token] = name;
  return token;
}

std::optional<fs::path> SendService::SharedFile(const std::string& token) const {
  std::string name;
  {
    std::lock_guard lock(mutex_);
    auto it = shared_files_.find(token);
    if (it == shared_files_.end()) return std::nullopt;
    name = it->second;
  }
  // The name is copied out under the lock and the disk is checked afterwards, so a file removed
  // since its token was issued yields nothing.
  return SentFile(name);
}

std::optional<fs::path> SendService::SentFile(std::string_view file_name) const {
  // The name check keeps the path a direct child of the sent folder.
  if (!IsPlainFileName(file_name)) return std::nullopt;
  const fs::path path = sent_folder_ / fs::path(std::string(file_name));
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

}  // namespace leafcast::service
