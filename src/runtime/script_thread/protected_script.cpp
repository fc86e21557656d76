#include "runtime/script_thread/protected_script.h"

#include <filesystem>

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

std::filesystem::path Normalised(TextView name) {
  std::error_code ec;
  auto path = std::filesystem::weakly_canonical(AppFilePath(name), ec);
  return ec ? AppFilePath(name).lexically_normal() : path;
}

void EncryptFolder(const Text& dir, const Text& target_dir, int version,
                   const std::filesystem::path& target_root, int depth) {
  if (dir == target_dir || depth > kMaxFolderDepth) return;
  std::error_code ec;
  if (!std::filesystem::is_directory(AppFilePath(target_dir), ec)) ForceFolder(target_dir, false);
  TArrStr files = SplitToStrings(ListFolder(dir, false, u"*.dst"), u"||");
  if (!files.empty() && !files.front().empty()) {
    for (const Text& name : files) {
      if (name.empty() || version != 1) continue;
      ProtectScriptFile(dir + u"/" + name, target_dir + u"/" + name);
    }
  }
  for (const Text& name : SplitToStrings(ListFolder(dir, true, u"*"), u"||")) {
    if (name.empty()) continue;
    Text sub = dir + u"/" + name;
    // A target inside the source would otherwise be protected into itself
    // again and again.
    if (Normalised(sub) == target_root) continue;
    EncryptFolder(sub, target_dir + u"/" + name, version, target_root, depth + 1);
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

Bytes ProtectScriptText(TextView text) {
  Text key = Md5Hex(text);
  Text content = kProtectedScriptMarker + key + EncryptText(text, key);
  return GzipCompress(TextToAnsi(content));
}

bool ProtectScriptFile(TextView source_file, TextView target_file) {
  try {
    Bytes protected_bytes = ProtectScriptText(ReadTextFile(source_file));
    return SaveTextFile(0, target_file, protected_bytes);
  } catch (const std::exception&) {
    return false;
  }
}

void EncryptScript(TextView dir, TextView target_dir, int version) {
  EncryptFolder(Text(dir), Text(target_dir), version, Normalised(target_dir), 0);
}

const BuiltinTable& ProtectedScriptBuiltins() {
  static const BuiltinTable table = {
      {u"procedure encryptscript(dir:string='';targetdir:string='complie';version:integer=1);",
       [](TDoScript&, TfsMethodCall& call) -> Variant {
         const Variant& version = call.GetVParam(2);
         EncryptScript(VariantToText(call.GetVParam(0)), VariantToText(call.GetVParam(1)),
                       static_cast<int>(version.IntegerValue().value_or(0)));
         return Variant();
       }},
  };
  return table;
}

}  // namespace leafcast
