/*
 * Implements the zippack, zipunpack and zipfilelist built-ins that a script thread reaches through
 * the table ArchiveBuiltins returns. Archive and folder arguments go through AppFilePath. zippack
 * gathers files with FilesToAdd, then calls ZipPack. zipunpack links the script's optional
 * _zipgetpassword and _zipprogress procedures into ZipUnpackOptions as callbacks. Expected
 * failures are logged with the thread's LG and give an empty text or false, while a missing or
 * unreadable file to pack throws ScriptError and becomes a script run-time error.
 */
#include "runtime/script_thread/archive_builtins.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "runtime/script_thread/do_script.h"
#include "text/app_path.h"
#include "text/string_utils.h"
#include "text/variant_convert.h"
#include "text/wildcard_match.h"
#include "text/zip_archive.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;

// A procedure or function the thread's script defines, else nullopt.
std::optional<TfsItem> ScriptCallback(TDoScript& thread, const Text& name) {
  auto item = thread.Scripter().Find(name);
  if (!item || !item->IsScriptProc()) return std::nullopt;
  return item;
}

// Unassigned and null read as false, so they never reach AsBoolean.
bool IsTrue(const Variant& value) {
  if (value.IsUnassigned() || value.IsNull()) return false;
  return AsBoolean(value);
}

bool HasWildcard(const Text& segment) { return segment.find_first_of(u"*?") != Text::npos; }

bool IsReadable(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Takes only regular files directly in the folder and compares upper-cased names, so masks ignore
// letter case. An empty mask takes every file. An iteration error ends the walk with the files
// found so far. Sorting keeps the order independent of directory order.
std::vector<fs::path> FilesIn(const fs::path& folder, const Text& mask) {
  std::vector<fs::path> files;
  std::error_code ec;
  const Text upper_mask = UpperSameLength(mask);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (mask.empty() ||
        WildcardMatch(UpperSameLength(PathToText(it->path().filename())), upper_mask)) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The files `spec` names, relative to the archive's folder: one file, the
// files directly in a folder, or the files matching a mask.
std::vector<fs::path> FilesToAdd(const Text& spec, const fs::path& base, const fs::path& archive) {
  // An empty spec adds nothing, and ZipPack then gets an empty list.
  if (spec.empty()) return {};
  Text local = spec;
  std::replace(local.begin(), local.end(), u'\\', u'/');
  const fs::path named = local.front() == u'/' ? TextToPath(local) : base / TextToPath(local);
  std::vector<fs::path> files;
  std::error_code ec;
  const Text last = PathToText(named.filename());
  if (HasWildcard(last)) {
    files = FilesIn(named.parent_path(), last);
  } else if (fs::is_directory(named, ec)) {
    files = FilesIn(named, Text());
  } else if (fs::exists(named, ec)) {
    files = {named};
  } else {
    throw ScriptError(u"zippack: no file " + PathToText(named));
  }
  // Drops the archive itself, so packing the folder that holds it does not add the archive into
  // itself.
  std::erase_if(files, [&](const fs::path& f) { return fs::equivalent(f, archive, ec); });
  for (const fs::path& file : files) {
    if (!IsReadable(file)) throw ScriptError(u"zippack: cannot read " + PathToText(file));
  }
  return files;
}

Variant ZipPackBuiltin(TDoScript& thread, TfsMethodCall& call) {
  const fs::path archive = AppFilePath(call.TextArg(0));
  const std::vector<fs::path> files = FilesToAdd(call.TextArg(1), archive.parent_path(), archive);
  try {
    ZipPack(archive, files, TextToAnsi(call.TextArg(3)));
  } catch (const ZipError& e) {
    thread.LG(u"zippack: " + Utf8ToText(e.what()));
    return Text();
  }
  std::error_code ec;
  // The result is the archive's path only if a regular file exists there after packing.
  return fs::is_regular_file(archive, ec) ? PathToText(archive) : Text();
}

Variant ZipUnpackBuiltin(TDoScript& thread, TfsMethodCall& call) {
  const fs::path archive = AppFilePath(call.TextArg(0));
  const fs::path folder = AppFilePath(call.TextArg(1));
  std::error_code ec;
  if (!fs::is_regular_file(archive, ec)) {
    thread.LG(u"zipunpack: no archive file " + PathToText(archive));
    return false;
  }
  ZipUnpackOptions options;
  options.mask = call.TextArg(2);
  // A password given to the call is tried before the script is asked.
  options.password = TextToAnsi(call.TextArg(4));
  auto get_password = ScriptCallback(thread, u"_zipgetpassword");
  // Captures get_password, archive and folder by reference, so it is valid only during the
  // ZipUnpack call below. A procedure with parameters gets {archive, folder, comment, empty text}
  // as its first one, and its result becomes the password bytes.
  options.get_password = [&](const Text& comment) -> std::optional<Bytes> {
    if (!get_password) return std::nullopt;
    if (get_password->Count() > 0) {
      get_password->Param(0) =
          VariantArray{PathToText(archive), PathToText(folder), comment, Text()};
    }
    return TextToAnsi(VariantToText(get_password->Call()));
  };
  if (auto progress = ScriptCallback(thread, u"_zipprogress")) {
    // Returns true once the thread is stopped, the same value used when there is no script
    // callback and the thread is terminated. Otherwise it returns the script's answer, with
    // unassigned or null reading as false.
    options.progress = [&thread, item = *progress](int percent) mutable {
      if (thread.Terminated()) return true;
      if (item.Count() > 0) item.Param(0) = static_cast<int32_t>(percent);
      return IsTrue(item.Call());
    };
  } else {
    options.progress = [&thread](int) { return thread.Terminated(); };
  }
  try {
    ZipUnpack(archive, folder, options);
    return true;
  } catch (const ZipError& e) {
    // An error caused by a stop is not logged.
    if (!thread.Terminated()) thread.LG(u"zipunpack: " + Utf8ToText(e.what()));
    return false;
  }
}

Variant ZipFileList(TDoScript& thread, TfsMethodCall& call) {
  const fs::path archive = AppFilePath(call.TextArg(0));
  std::error_code ec;
  if (!fs::is_regular_file(archive, ec)) return Text();
  try {
    Text joined;
    for (const Text& name : ZipEntryNames(archive)) {
      // Names are separated by "||" with none trailing: entries a.txt and b/c.txt give
      // "a.txt||b/c.txt". An empty archive gives an empty text, as a missing one does.
      if (!joined.empty()) joined += u"||";
      joined += name;
    }
    return joined;
  } catch (const ZipError& e) {
    thread.LG(u"zipfilelist: " + Utf8ToText(e.what()));
    return Text();
  }
}

}  // namespace

const BuiltinTable& ArchiveBuiltins() {
  // Built once. Each prototype's name, upper-cased, is the name under which CallMethod finds the
  // function.
  static const BuiltinTable table = {
      {u"function zippack(FilePath: String;AddFileOrDir:String='';append:boolean=true;"
       u"pass:string=''):string;",
       ZipPackBuiltin},
      {u"function zipunpack(FilePath,Dir: String;Mask:String='*.*';comment:string='';"
       u"pass:string=''):string;",
       ZipUnpackBuiltin},
      {u"function zipfilelist(FilePath: String):string;", ZipFileList},
  };
  return table;
}

}  // namespace leafcast
