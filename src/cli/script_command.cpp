#include "cli/script_command.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "runtime/fs_script.h"
#include "text/app_path.h"

namespace leafcast::cli {
namespace {

void PrintLine(const Text& text) { std::cout << TextToUtf8(text) << '\n' << std::flush; }

// The log line of a compile error, as a script thread writes it.
Text CompileErrorLine(const Text& name, const TfsScript& script) {
  Text line = name;
  if (!script.ErrorUnit().empty()) line += u" - " + script.ErrorUnit();
  Text pos = script.ErrorPos();
  Text shown;
  for (char16_t c : pos) {
    if (c == u':') {
      shown += T(" 行,第 ");
    } else {
      shown += c;
    }
  }
  return line + u":" + script.ErrorMsg() + T(", 在第 ") + shown + T(" 个字符");
}

void RegisterHost(TfsScript& script) {
  auto log = [](void*, const Text&, const Text&, TfsMethodCall& call) -> Variant {
    const Variant& msg = call.GetVParam(0);
    PrintLine(msg.IsNull() ? Text() : VariantToText(msg));
    return Variant();
  };
  script.AddMethod(u"procedure lg(const msg:variant='');", log);
  script.AddMethod(u"procedure echo(const msg:variant='');", log);
  script.AddMethod(u"procedure print(const msg:variant='');", log);
  // A millisecond clock for timing scripts; wraps like the system tick count.
  script.AddMethod(u"function gettickcount:integer",
                   [](void*, const Text&, const Text&, TfsMethodCall&) -> Variant {
                     auto now = std::chrono::steady_clock::now().time_since_epoch();
                     auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now);
                     return static_cast<uint32_t>(ms.count());
                   });
}

}  // namespace

int RunScriptCommand(int argc, char** argv) {
  if (argc < 1) {
    std::cout << "Usage: leafcast script FILE [NAME VALUE]...\n";
    return 1;
  }
  if ((argc - 1) % 2 != 0) {
    PrintLine(u"script: variables come in NAME VALUE pairs");
    return 1;
  }
  std::filesystem::path file = argv[0];
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    PrintLine(u"script: cannot read " + Utf8ToText(file.string()));
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();

  InitScriptEngine();
  TfsScript script;
  RegisterHost(script);
  for (int i = 1; i + 1 < argc; i += 2) {
    script.AddVariable(Utf8ToText(argv[i]), u"string", Utf8ToText(argv[i + 1]));
  }
  script.AddVariable(u"_ScriptPath", u"string", Utf8ToText(file.string()));
  Text folder = Utf8ToText(file.parent_path().empty() ? "." : file.parent_path().string());
  script.IncludePath = {folder, AppPath()};
  script.Lines = DecodeTextFileBytes(bytes.str());

  Text name = Utf8ToText(file.stem().string());
  if (!script.Compile()) {
    PrintLine(CompileErrorLine(name, script));
    return 1;
  }
  switch (script.Execute()) {
    case TfsRunResult::kDone:
    case TfsRunResult::kStopped:
      return 0;
    case TfsRunResult::kError:
      PrintLine(script.ErrorMsg());
      return 1;
  }
  return 1;
}

}  // namespace leafcast::cli
