#include "runtime/script_thread/protected_script.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "runtime/script_thread/do_script.h"
#include "text/app_path.h"
#include "text/file_name.h"
#include "text/gzip.h"
#include "text/list_folder.h"
#include "text/md5.h"
#include "text/split.h"
#include "text/text_cipher.h"
#include "text/text_file.h"

namespace leafcast {
namespace {

constexpr size_t kMarkerLength = 13;
constexpr size_t kKeyLength = 32;
// Deeper trees than this are taken to be folder links that loop.
constexpr int kMaxFolderDepth = 64;

// Whether each UTF-16 unit comes back unchanged from the code page the cipher
// text is stored in. Surrogates never do: the code page has no characters
// beyond the BMP.
const std::vector<bool>& UnitsThatRoundTrip() {
  static const std::vector<bool> table = [] {
    Text all;
    for (unsigned u = 0; u < 0x10000; ++u) {
      if (u < 0xD800 || u > 0xDFFF) all.push_back(static_cast<char16_t>(u));
    }
    const Text back = AnsiToText(TextToAnsi(all));
    const bool aligned = back.size() == all.size();
    auto round_trips = [](char16_t u) { return AnsiToText(TextToAnsi(Text(1, u))) == Text(1, u); };
    std::vector<bool> t(0x10000, false);
    for (size_t i = 0; i < all.size(); ++i) {
      t[all[i]] = aligned ? back[i] == all[i] : round_trips(all[i]);
    }
    return t;
  }();
  return table;
}

// A key for `text` whose cipher text survives the code page: the MD5 key
// where it does, else at each of its positions the first hexadecimal digit
// that carries every character enciphered with it. nullopt when some
// position has none.
std::optional<Text> CarryingKey(TextView text) {
  const std::vector<bool>& survives = UnitsThatRoundTrip();
  Text key = Md5Hex(text);
  auto carries = [&](size_t position, char16_t k) {
    for (size_t i = position; i < text.size(); i += key.size()) {
      if (!survives[static_cast<char16_t>(text[i] ^ k)]) return false;
    }
    return true;
  };
  for (size_t p = 0; p < key.size(); ++p) {
    if (carries(p, key[p])) continue;
    bool found = false;
    for (char16_t k : TextView(u"0123456789abcdef")) {
      if (carries(p, k)) {
        key[p] = k;
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  return key;
}

// `name` under `folder`; an empty folder is the program folder.
Text Join(const Text& folder, const Text& name) {
  return folder.empty() ? name : folder + u"/" + name;
}

std::filesystem::path Normalised(TextView name) {
  std::error_code ec;
  auto path = std::filesystem::weakly_canonical(AppFilePath(name), ec);
  return ec ? AppFilePath(name).lexically_normal() : path;
}

void EncryptFolder(const Text& dir, const Text& target_dir, int version,
                   const std::filesystem::path& target_root, int depth,
                   std::vector<ProtectFailure>& failures) {
  if (dir == target_dir || depth > kMaxFolderDepth) return;
  std::error_code ec;
  if (!std::filesystem::is_directory(AppFilePath(target_dir), ec)) ForceFolder(target_dir, false);
  TArrStr files = SplitToStrings(ListFolder(dir, false, u"*.dst"), u"||");
  if (!files.empty() && !files.front().empty()) {
    for (const Text& name : files) {
      if (name.empty() || version != 1) continue;
      const Text source = Join(dir, name);
      switch (ProtectScriptFile(source, Join(target_dir, name))) {
        case ProtectResult::kDone:
          break;
        case ProtectResult::kCannotRead:
          failures.push_back({source, u"cannot be read"});
          break;
        case ProtectResult::kCannotCarry:
          failures.push_back({source, u"holds characters the protected form cannot carry"});
          break;
        case ProtectResult::kCannotWrite:
          failures.push_back({source, u"cannot be written to " + Join(target_dir, name)});
          break;
      }
    }
  }
  for (const Text& name : SplitToStrings(ListFolder(dir, true, u"*"), u"||")) {
    if (name.empty()) continue;
    Text sub = Join(dir, name);
    // A target inside the source would otherwise be protected into itself
    // again and again.
    if (Normalised(sub) == target_root) continue;
    EncryptFolder(sub, Join(target_dir, name), version, target_root, depth + 1, failures);
  }
}

}  // namespace

Text OpenScriptBytes(std::string_view bytes) {
  Bytes plain;
  try {
    plain = GzipDecompress(bytes);
  } catch (const GzipError&) {
    plain.assign(bytes);
  }
  Text text = DecodeTextFileBytes(plain);
  if (text.compare(0, kMarkerLength, kProtectedScriptMarker) != 0) return text;
  Text key = text.substr(kMarkerLength, kKeyLength);
  // Cut short before the key ends: nothing to decipher with.
  if (key.empty()) return Text();
  return DecryptText(TextView(text).substr(std::min(text.size(), kMarkerLength + kKeyLength)), key);
}

std::optional<Bytes> ProtectScriptText(TextView text) {
  std::optional<Text> key = CarryingKey(text);
  if (!key) return std::nullopt;
  Text content = kProtectedScriptMarker + *key + EncryptText(text, *key);
  Bytes bytes = GzipCompress(TextToAnsi(content));
  if (OpenScriptBytes(bytes) != text) return std::nullopt;
  return bytes;
}

ProtectResult ProtectScriptFile(TextView source_file, TextView target_file) {
  Text text;
  try {
    text = ReadTextFile(source_file);
  } catch (const std::exception&) {
    return ProtectResult::kCannotRead;
  }
  std::optional<Bytes> protected_bytes = ProtectScriptText(text);
  if (!protected_bytes) return ProtectResult::kCannotCarry;
  return SaveTextFile(0, target_file, *protected_bytes) ? ProtectResult::kDone
                                                        : ProtectResult::kCannotWrite;
}

std::vector<ProtectFailure> EncryptScript(TextView dir, TextView target_dir, int version) {
  std::vector<ProtectFailure> failures;
  EncryptFolder(Text(dir), Text(target_dir), version, Normalised(target_dir), 0, failures);
  return failures;
}

const BuiltinTable& ProtectedScriptBuiltins() {
  static const BuiltinTable table = {
      {u"procedure encryptscript(dir:string='';targetdir:string='complie';version:integer=1);",
       [](TDoScript& thread, TfsMethodCall& call) -> Variant {
         // The walk goes on past a file it could not protect; each is named
         // in the log, and nothing garbled is written for it.
         for (const ProtectFailure& failure :
              EncryptScript(call.TextArg(0), call.TextArg(1), call.IntegerArg(2))) {
           thread.LG(u"encryptscript: " + failure.file + u" " + failure.reason);
         }
         return Variant();
       }},
  };
  return table;
}

}  // namespace leafcast
