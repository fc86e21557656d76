#pragma once

// Protected script files: one gzip member holding "DOSCRIPTER1.0", a
// 32-character key (the MD5 of the plain text) and the plain text enciphered
// with the text cipher under that key. Script threads open them
// transparently; `encryptscript` writes them.

#include <optional>
#include <string_view>
#include <vector>

#include "runtime/script_thread/builtin_table.h"
#include "text/code_page.h"

namespace leafcast {

inline constexpr char16_t kProtectedScriptMarker[] = u"DOSCRIPTER1.0";

// The script text held by a file's bytes: unpacked when they are gzip data
// (else taken as they are), decoded by the text-file rule, deciphered when
// the text starts with the marker. A broken cipher text gives whatever the
// decipher gives, which then fails to compile; never throws.
Text OpenScriptBytes(std::string_view bytes);

// The bytes of a protected file holding `text`, checked to open as exactly
// that text. The key is the text's MD5 digest where it carries every
// character through the cipher text's code page, else another 32 hex digits
// that do. nullopt when no such key exists (a character outside the code
// page, or one like U+00B7 that no digit carries).
std::optional<Bytes> ProtectScriptText(TextView text);

enum class ProtectResult { kDone, kCannotRead, kCannotCarry, kCannotWrite };

// Reads `source_file` as text and writes it protected to `target_file`,
// replacing it; a text that cannot be carried writes nothing. Names as the
// file routines take them (relative ones under the program folder).
ProtectResult ProtectScriptFile(TextView source_file, TextView target_file);

struct ProtectFailure {
  Text file;
  Text reason;
};

// Protects every "*.dst" file under `dir` (empty: the program folder),
// recursively, into the same places under `target_dir`, creating folders as
// needed; other files are left out. Only `version` 1 writes anything; equal
// folders do nothing. The target folder is never walked as part of the
// source, and links that loop are not followed forever. The walk goes on past
// a file it could not protect; the result names each.
std::vector<ProtectFailure> EncryptScript(TextView dir, TextView target_dir, int version);

// `encryptscript`.
const BuiltinTable& ProtectedScriptBuiltins();

}  // namespace leafcast
