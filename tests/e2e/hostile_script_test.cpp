// Scripts written to break the runner: each must end with one clear log
// line and an orderly exit, never a crash or a hang.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/leafcast_process.h"
#include "support/temp_folder.h"

namespace {

using leafcast::e2e::RunResult;
using leafcast::testing::TempFolder;

// One script, the exact output it must print and the exit code it must end with.
struct Case {
  const char* name;
  std::string script;
  std::string out;
  int exit_code;
};

// Every case overwrites hostile.dst in one temporary folder and runs it in a fresh process; the
// 90-second bound turns a hang into a test failure.
void RunCases(const std::vector<Case>& cases) {
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("hostile.dst", c.script);
    const auto started = std::chrono::steady_clock::now();
    RunResult run = leafcast::e2e::RunLeafcast({"script", (dir / "hostile.dst").string()});
    EXPECT_EQ(run.exit_code, c.exit_code);  // a crash reads as -1
    EXPECT_EQ(run.out, c.out);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(90));
  }
}

// 4294967295 is the largest length an array can have, and b[1e8 - 1] makes a length of 10^8; both
// exceed the 4194304 (1 << 22) element limit. The looping toString is never called, so the report
// stays generic. A rejection caught later in the same run ends with exit code 0.
TEST(HostileScriptTest, HostCallsAndErrorsEndAsScriptErrors) {
  RunCases({
      {"an array of enormous length handed to a host function",
       "var a = []; a.length = 4294967295; lg(a);",
       "array too long to hand to a host function (4294967295 elements; at most 4194304 in one "
       "call)\n",
       1},
      {"a sparse array of 10^8 elements", "var b = []; b[1e8 - 1] = 1; lg('x', b);",
       "array too long to hand to a host function (100000000 elements; at most 4194304 in one "
       "call)\n",
       1},
      {"a thrown value whose toString loops", "throw {toString() { for (;;) {} }};",
       "uncaught exception: [object Object]\n", 1},
      {"an error's message", "throw new Error('oops');", "oops\n", 1},
      {"an error after an await",
       "async function f() { await null; throw new Error('late'); }\nf();\nlg('sync');",
       "sync\nlate\n", 1},
      {"a rejection nobody handles", "Promise.reject(new Error('nobody'));", "nobody\n", 1},
      {"a rejection handled later in the same run",
       "var p = Promise.reject(1);\np.catch(function () { lg('handled'); });", "handled\n", 0},
  });
}

// Each ArrayBuffer is 1 << 28 bytes, 256 MiB, so the limit is reached quickly; both cases must end
// with the same single line.
TEST(HostileScriptTest, EndlessAllocationEndsWithOutOfMemory) {
  RunCases({
      {"small objects", "var a = []; while (true) a.push({x: a.length, y: 'v'});",
       "out of memory\n", 1},
      {"array buffers", "var k = []; while (true) k.push(new ArrayBuffer(1 << 28));",
       "out of memory\n", 1},
  });
}

// The ';' sits at column 25: 9 units before the first emoji, 4 for the two of them, then 11 more.
// In the template the text is two line breaks plus 22 characters, 24; in the continued string the
// backslash-newline drops out, leaving a plus 22, 23. Includes are resolved before anything runs,
// so the last case never prints 1.
TEST(HostileScriptTest, SourcePositionsAndIncludes) {
  RunCases({
      // Columns count UTF-16 units after characters beyond the BMP too.
      {"a compile error after emoji", "var s = '\xF0\x9F\x98\x80\xF0\x9F\x98\x80'; var x = ;",
       "hostile:expected expression, got ';', \xE5\x9C\xA8\xE7\xAC\xAC 1 \xE8\xA1\x8C,"
       "\xE7\xAC\xAC 25 \xE4\xB8\xAA\xE5\xAD\x97\xE7\xAC\xA6\n",
       1},
      {"an include inside a comment", "/*\n#include \"missing.dst\"\n*/\nlg('ok');", "ok\n", 0},
      {"an include inside a template", "var t = `\n#include \"missing.dst\"\n`;\nlg(t.length);",
       "24\n", 0},
      {"an include inside a string continued over lines",
       "var t = 'a\\\n#include \"missing.dst\"';\nlg(t.length);", "23\n", 0},
      {"an include in code still loads", "lg(1);\n#include \"missing.dst\"",
       "missing.dst\xEF\xBC\x9A\xE5\x8D\x95\xE5\x85\x83\xE4\xB8\x8D\xE5\xAD\x98"
       "\xE5\x9C\xA8\xEF\xBC\x81\xE8\xAF\xB7\xE6\xA3\x80\xE6\x9F\xA5\n",
       1},
  });
}

// dot.dst is reported and skipped while good.dst is still written and runs to the same output, yet
// the run exits 1. Removing dot.dst first leaves the unwritable target, a path under the plain
// file blocker, as the only failure.
TEST(HostileScriptTest, EncryptReportsFilesItCannotProtect) {
  TempFolder dir;
  dir.Write("app/good.dst", "lg('\xE2\x80\x9Cok\xE2\x80\x9D');");
  dir.Write("app/dot.dst", "lg('\xC2\xB7');");
  RunResult run =
      leafcast::e2e::RunLeafcast({"encrypt", (dir / "app").string(), (dir / "out").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "encrypt: " + (dir / "app" / "dot.dst").string() +
                         " holds characters the protected form cannot carry\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "good.dst"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "dot.dst"));
  run = leafcast::e2e::RunLeafcast({"script", (dir / "out" / "good.dst").string()});
  EXPECT_EQ(run.out, "\xE2\x80\x9Cok\xE2\x80\x9D\n");
  // A target that cannot be written fails too.
  dir.Write("blocker", "");
  std::filesystem::remove(dir / "app" / "dot.dst");
  run = leafcast::e2e::RunLeafcast(
      {"encrypt", (dir / "app").string(), (dir / "blocker" / "out").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("cannot be written"), std::string::npos) << run.out;
}

}  // namespace
