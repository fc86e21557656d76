// The general function library as scripts see it: every function called from
// each script language, and the errors scripts get from it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/leafcast_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Holds functions.out and one functions.<ext> fixture per language.
const fs::path kData = fs::path(LEAFCAST_TEST_DATA) / "library";

using leafcast::testing::ReadBytes;

// Each test gets a program folder of its own, given with --home and to the
// script as the variable `home`.
class LibraryFunctions : public ::testing::Test {
 protected:
  // Empties the folder before each language's run. Otherwise ran.txt and cfg/t.ini left by the
  // previous language would satisfy the side-effect checks.
  void Reset() {
    fs::remove_all(home_);
    fs::create_directories(home_);
  }

  // The home path appears twice. Before the subcommand, --home sets the program folder; after the
  // script path, the pair "home", path gives the script its `home` variable.
  leafcast::e2e::RunResult Run(const fs::path& script) {
    return leafcast::e2e::RunLeafcast(
        {"--home", home_.string(), "script", script.string(), "home", home_.string()},
        leafcast::e2e::ErrorOutput::kMerged);
  }

  // Unlike a writer that creates parent folders, this one needs a plain file name directly inside
  // home_.
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path file = home_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  const leafcast::testing::TempFolder temp_{
      leafcast::testing::TempFolder::ProgramFolder::kUnchanged};
  // Must be declared after temp_ so that it is initialized from a constructed folder.
  const fs::path home_ = temp_.path();
};

const char* const kExtensions[] = {"js", "pas", "bas", "c"};

// Machine- and time-dependent results are checked inside the scripts, so all
// four print the same lines; the file side effects land in a fresh folder.
TEST_F(LibraryFunctions, EveryFunctionPrintsTheExpectedLinesInAllFourLanguages) {
  const std::string expected = ReadBytes(kData / "functions.out");
  ASSERT_FALSE(expected.empty());
  for (const char* ext : kExtensions) {
    const fs::path file = kData / (std::string("functions.") + ext);
    SCOPED_TRACE(file.string());
    // Reset runs inside the loop, so every language starts from an empty folder.
    Reset();
    leafcast::e2e::RunResult run = Run(file);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, expected);
    // run with waitover returned only after the program had finished.
    EXPECT_TRUE(fs::exists(home_ / "ran.txt"));
    // The fixtures call saveini, which must create the cfg subfolder and write the key.
    EXPECT_NE(ReadBytes(home_ / "cfg" / "t.ini").find("key=value"), std::string::npos);
  }
}

// The fixtures must go on calling all 65 functions when they are edited.
TEST_F(LibraryFunctions, EveryFixtureCallsEveryFunction) {
  const char* const names[] = {"split",
                               "implode",
                               "replace",
                               "urlencode",
                               "urldecode",
                               "base64encode",
                               "base64decode",
                               "Encrypt",
                               "Decrypt",
                               "escape",
                               "unescape",
                               "gzdecode",
                               "gzencode",
                               "gzsavefile",
                               "gzreadfile",
                               "sqlquto",
                               "bytelength",
                               "high",
                               "low",
                               "rand",
                               "free",
                               "md5",
                               "md5file",
                               "funexists",
                               "funcall",
                               "createobject",
                               "utf8decode",
                               "utf8encode",
                               "isset",
                               "ansistring",
                               "getmidstr",
                               "cutstr",
                               "match",
                               "gb2big",
                               "big2gb",
                               "full2half",
                               "abspath",
                               "readini",
                               "saveini",
                               "gettickcount",
                               "getguid",
                               "getdirs",
                               "getfiles",
                               "selfile",
                               "seldir",
                               "getfilesize",
                               "replacefilenamechars",
                               "fileexists",
                               "deletefile",
                               "renamefile",
                               "getfiletime",
                               "getfiledir",
                               "getfileext",
                               "getfilename",
                               "getcookie",
                               "TIMESTAMP",
                               "gettasklist",
                               "gettaskexists",
                               "getcpuuseage",
                               "savefile",
                               "readfile",
                               "savefile2",
                               "run",
                               "IntSort",
                               "InArray"};
  // Fails if an edit to the list drops or adds a name without updating the count of 65.
  ASSERT_EQ(std::size(names), 65u);
  for (const char* ext : kExtensions) {
    const fs::path file = kData / (std::string("functions.") + ext);
    const std::string source = ReadBytes(file);
    ASSERT_FALSE(source.empty()) << file;
    for (const char* name : names) {
      // Word boundaries stop a name from matching inside a longer one: \bmd5\b does not match
      // md5file. icase accepts spellings such as intsort in case-insensitive languages.
      const std::regex call(std::string("\\b") + name + "\\b", std::regex::icase);
      EXPECT_TRUE(std::regex_search(source, call)) << file << " does not call " << name;
    }
  }
}

// Errors raised inside a function end the script with their message as the
// last line; the statement after the failing one never runs.
TEST_F(LibraryFunctions, ErrorsReachTheScriptWithTheirMessages) {
  struct Case {
    const char* file;
    std::string text;
    std::string message;
  };
  // The ini cases expect the absolute path of the file that could not be written, so it is built
  // from this run's folder.
  const std::string home = home_.string();
  // convert.c has no line after the failing call; only the prefix of the output and the error
  // place are checked. The ini cases first create f.txt as a file, so the folder needed for
  // f.txt/x.ini cannot exist.
  const Case cases[] = {
      {"gz.js", "lg('before');\ngzdecode('abc');\nlg('after');\n", "Data error"},
      {"gz.pas",
       "#language Pascal\nbegin\n  lg('before');\n  lg(gzdecode('abc'));\n  lg('after');\nend.\n",
       "Data error"},
      {"url.js", "lg('before');\nurldecode('%');\nlg('after');\n", "Invalid hex digit in URL"},
      {"url.bas", "#language Basic\nlg \"before\"\nlg urldecode(\"a%4\")\nlg \"after\"\n",
       "Invalid hex digit in URL"},
      {"object.js",
       "lg('before');\nvar o = createobject('Scripting.FileSystemObject');\nlg('after');\n",
       "Automation objects do not exist on this system, ProgID: \"Scripting.FileSystemObject\""},
      {"object.c",
       "#language C\nvariant o;\nlg(\"before\");\no = "
       "createobject(\"Word.Application\");\nlg(\"after\");\n",
       "Automation objects do not exist on this system, ProgID: \"Word.Application\""},
      {"convert.js", "lg('before');\nrand('x');\nlg('after');\n",
       "'x' is not a valid integer value"},
      {"convert.pas",
       "#language Pascal\nbegin\n  lg('before');\n  lg(md5('abc', 'x1'));\n  lg('after');\nend.\n",
       "'x1' is not a valid integer value"},
      {"convert.c",
       "#language C\nlg(\"before\");\nlg(getmidstr(\"ab\", \"a\", \"b\", \"maybe\"));\n",
       "'maybe' is not a valid boolean value"},
      {"sort.js", "lg('before');\nIntSort(['1', 'z']);\nlg('after');\n",
       "'z' is not a valid integer value"},
      {"time.js",
       "lg('before');\nsavefile('t.txt', 'x');\ngetfiletime('t.txt', 3);\nlg('after');\n",
       "Invalid argument to date encode"},
      {"time.bas",
       "#language Basic\nlg \"before\"\nsavefile \"t.txt\", \"x\"\nlg getfiletime(\"t.txt\", "
       "3)\nlg \"after\"\n",
       "Invalid argument to date encode"},
      // A file stands where the ini file's folder should be.
      {"ini.js",
       "lg('before');\nsavefile('f.txt', 'x');\nsaveini('f.txt/x.ini', 'a', 'b', "
       "'c');\nlg('after');\n",
       "Unable to write to " + home + "/f.txt/x.ini"},
      {"ini.pas",
       "#language Pascal\nbegin\n  lg('before');\n  savefile('f.txt', 'x');\n  "
       "saveini('f.txt/x.ini', 'a', 'b');\n"
       "  lg('after');\nend.\n",
       "Unable to write to " + home + "/f.txt/x.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path script = Write(c.file, c.text);
    leafcast::e2e::RunResult run = Run(script);
    EXPECT_EQ(run.exit_code, 1);
    // The log line, then the place of the error on standard error.
    std::string logged = "before\n" + c.message + "\n";
    // The output must begin with exactly the log line and then the message line.
    EXPECT_EQ(run.out.substr(0, logged.size()), logged);
    // rfind with position 0 tests that the rest starts with "path:". This also proves that 'after'
    // was never printed between the message and the error place.
    EXPECT_EQ(run.out.substr(logged.size()).rfind(script.string() + ":", 0), 0u) << run.out;
    // The search starts after the logged part, so the phrase must come from the error place, not
    // from the message.
    EXPECT_NE(run.out.find(": run-time error\n", logged.size()), std::string::npos) << run.out;
  }
}

// A script may catch a library error with its own try statement and go on.
TEST_F(LibraryFunctions, ScriptsCatchLibraryErrors) {
  struct Case {
    const char* file;
    const char* text;
  };
  // Both errors are caught and the script finishes, so the exit code is 0. The C case uses both
  // `catch (e)` and `catch (Exception e)`, and both forms must work.
  const Case cases[] = {
      {"catch.js",
       "try { gzdecode('abc'); } catch (e) { lg('caught ' + e.message); }\n"
       "try { urldecode('%zz'); } catch (e) { lg('caught ' + e.message); }\nlg('after');\n"},
      {"catch.pas",
       "#language Pascal\nbegin\n"
       "  try gzdecode('abc'); except on E: Exception do lg('caught ' + E.Message); end;\n"
       "  try urldecode('%zz'); except on E: Exception do lg('caught ' + E.Message); end;\n"
       "  lg('after');\nend.\n"},
      {"catch.c",
       "#language C\n"
       "try { gzdecode(\"abc\"); } catch (e) { lg(\"caught \" + e.Message); }\n"
       "try { urldecode(\"%zz\"); } catch (Exception e) { lg(\"caught \" + e.Message); }\n"
       "lg(\"after\");\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    leafcast::e2e::RunResult run = Run(Write(c.file, c.text));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "caught Data error\ncaught Invalid hex digit in URL\nafter\n");
  }
}

}  // namespace
