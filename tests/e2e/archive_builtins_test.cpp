// zippack, zipunpack and zipfilelist through `leafcast script`, against the
// archives Info-ZIP and 7-Zip write and read.

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <random>

#include "e2e/script_home.h"

namespace leafcast::e2e {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;

// Gives each test a HOME holding src/a.txt, src/sub/b.txt and a non-ASCII UTF-8 name, plus
// FilesUnder for comparing folder contents.
class ArchiveBuiltinsTest : public ScriptHomeTest {
 protected:
  void SetUp() override {
    ScriptHomeTest::SetUp();
    Write("src/a.txt", "alpha");
    Write("src/sub/b.txt", "beta");
    Write("src/中文名.txt", "utf8 name");
  }

  // Every regular file under HOME/folder with its content, sorted.
  Files FilesUnder(const std::string& folder) {
    Files files;
    std::error_code ec;
    // The error_code overloads turn a missing folder into an empty list instead of an exception;
    // failure cases rely on this when they expect out to hold nothing.
    for (fs::recursive_directory_iterator it(home_ / folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      const std::string name = fs::relative(it->path(), home_ / folder).string();
      files.emplace_back(name, Read(folder + "/" + name));
    }
    // Pairs sort by name first, so the result does not depend on directory order.
    std::sort(files.begin(), files.end());
    return files;
  }

  // Names are relative to src and already in byte order: a.txt, then sub/b.txt, then the UTF-8
  // name, whose lead byte is above 0x7F.
  const Files kSource = {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}, {"中文名.txt", "utf8 name"}};
};

struct UnpackCase {
  const char* archive;
  const char* password;  // what _zipgetpassword answers; null: the script has none
  // Whether zipunpack should succeed and leave every source file in place.
  bool unpacked;
};

TEST_F(ArchiveBuiltinsTest, ArchivesOfInfoZipAndSevenZipUnpack) {
  // Runs the tools under a UTF-8 locale from inside src, so entries are named relative to src.
  const std::string utf8 = "export LC_ALL=C.UTF-8; cd src && ";
  ASSERT_EQ(Sh(utf8 + "zip -qr ../info.zip ."), 0);
  // zip -z reads the archive comment from standard input, and that comment returns as the
  // callback's third argument.
  ASSERT_EQ(Sh(utf8 + "zip -qr -P secret ../info_pw.zip . && printf 'the comment' | zip -qz "
                      "../info_pw.zip"),
            0);
  ASSERT_EQ(Sh(utf8 + "7z a -tzip ../seven.zip ."), 0);
  ASSERT_EQ(Sh(utf8 + "7z a -tzip -psecret -mem=AES256 ../seven_aes.zip ."), 0);

  // An empty password fails just as a wrong one does, and an encrypted archive fails when the
  // script defines no _zipgetpassword.
  const UnpackCase cases[] = {
      {"info.zip", nullptr, true},       {"info_pw.zip", "secret", true},
      {"info_pw.zip", "wrong", false},   {"info_pw.zip", nullptr, false},
      {"info_pw.zip", "", false},        {"seven.zip", nullptr, true},
      {"seven_aes.zip", "secret", true}, {"seven_aes.zip", "wrong", false},
      {"seven_aes.zip", nullptr, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.archive) + " " + (c.password ? c.password : "(none)"));
    // Each case gets its own folder, so files from an earlier case never reach FilesUnder.
    const std::string out = "out/" + std::to_string(n++);
    // asked records each callback call as its arguments joined by '|', with separate calls joined
    // by ';'.
    std::string script = "var asked = [];";
    if (c.password) {
      script += "function _zipgetpassword(a) { asked.push(a.join('|')); return '" +
                std::string(c.password) + "'; }";
    }
    script += "lg('result ' + zipunpack('" + std::string(c.archive) + "', '" + out +
              "') + ' ' + asked.join(';'));";
    RunResult run = RunScript(script);
    EXPECT_EQ(run.exit_code, 0);
    // The callback receives the archive's full path, the target's full path, the archive comment
    // (empty for seven.zip and seven_aes.zip) and an empty fourth value. Without a callback asked
    // stays empty.
    const std::string asked =
        c.password ? home_.string() + "/" + c.archive + "|" + home_.string() + "/" + out + "|" +
                         (std::string(c.archive) == "info_pw.zip" ? "the comment" : "") + "|"
                   : "";
    // This is a substring check, so lines that zipunpack logs before the result do not matter.
    EXPECT_NE(run.out.find(std::string("result ") + (c.unpacked ? "true " : "false ") + asked),
              std::string::npos)
        << run.out;
    // A failed unpack must leave no file at all in its folder.
    EXPECT_EQ(FilesUnder(out), c.unpacked ? kSource : Files{});
  }
}

// Under LC_ALL=C, zip stores the GBK name bytes unchanged, yet zipfilelist and zipunpack still
// give the name in UTF-8. The masks match without regard to case, b.* finds sub/b.txt, and matched
// files keep their folder.
TEST_F(ArchiveBuiltinsTest, WindowsGbkNamesAndMasks) {
  Write("gbk/\xD6\xD0\xCE\xC4.txt", "gbk name");  // 中文.txt in GBK
  ASSERT_EQ(Sh("cd gbk && LC_ALL=C zip -q ../gbk.zip *"), 0);
  ASSERT_EQ(Sh("cd src && LC_ALL=C.UTF-8 zip -qr ../info.zip ."), 0);
  RunResult run = RunScript(
      "lg(zipfilelist('gbk.zip'));"
      "lg(zipunpack('gbk.zip', 'out/gbk'));"
      "lg(zipunpack('info.zip', 'out/txt', '*.TXT'));"
      "lg(zipunpack('info.zip', 'out/b', 'b.*'));"
      "lg(zipunpack('info.zip', 'out/sub', 'sub/*'));");
  EXPECT_EQ(run.out, "中文.txt\nTrue\nTrue\nTrue\nTrue\n");
  EXPECT_EQ(FilesUnder("out/gbk"), (Files{{"中文.txt", "gbk name"}}));
  EXPECT_EQ(FilesUnder("out/txt"), kSource);
  EXPECT_EQ(FilesUnder("out/b"), (Files{{"sub/b.txt", "beta"}}));
  EXPECT_EQ(FilesUnder("out/sub"), (Files{{"sub/b.txt", "beta"}}));
}

TEST_F(ArchiveBuiltinsTest, ArchivesWePackPassUnzipAndSevenZipAndNeedTheirPassword) {
  // zippack returns the archive's full path, resolved from the script's folder. Three calls add to
  // the same made.zip, which lists a.txt only once and stores entries without their src or sub
  // folders.
  RunResult run = RunScript(
      "var made = zippack('made.zip', 'src/*.txt'); lg(made == _ScriptPath.replace('t.dst', "
      "'made.zip'));"
      "zippack('made.zip', 'src/sub');"
      "zippack('made.zip', 'src/a.txt');"
      "lg(zipfilelist('made.zip'));"
      "lg(zippack('locked.zip', 'src/sub/b.txt', false, 'pw 密码') != '');"
      "lg(zipunpack('locked.zip', 'out/none'));"
      "lg(zipunpack('locked.zip', 'out/given', '*.*', '', 'pw 密码'));");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            "True\na.txt||中文名.txt||b.txt\nTrue\nzipunpack: a password is needed for "
            "b.txt\nFalse\nTrue\n");
  EXPECT_EQ(FilesUnder("out/given"), (Files{{"b.txt", "beta"}}));

  // Both external tools must accept the archive, and unzip under a UTF-8 locale must extract the
  // non-ASCII name as it was packed.
  EXPECT_EQ(Sh("unzip -t made.zip"), 0);
  EXPECT_EQ(Sh("7z t made.zip"), 0);
  EXPECT_EQ(Sh("LC_ALL=C.UTF-8 unzip -q -d check made.zip"), 0);
  EXPECT_EQ(FilesUnder("check"),
            (Files{{"a.txt", "alpha"}, {"b.txt", "beta"}, {"中文名.txt", "utf8 name"}}));

  // The password is GBK bytes, as the system's code page gives them.
  const std::string password = "'pw \xC3\xDC\xC2\xEB'";
  EXPECT_EQ(Sh("unzip -t -P " + password + " locked.zip"), 0);
  EXPECT_EQ(Sh("7z t -p" + password + " locked.zip"), 0);
  EXPECT_NE(Sh("unzip -t -P wrong locked.zip"), 0);
  // Reading standard input from /dev/null keeps unzip from waiting at a password prompt.
  EXPECT_NE(Sh("unzip -t locked.zip </dev/null"), 0);
  EXPECT_NE(Sh("7z t -pwrong locked.zip"), 0);
}

// Writes good.txt plus an entry whose name is stored as raw bytes, so path-like names reach
// zipunpack unchanged. The 0 passed to zip_source_buffer leaves the static buffer unfreed by
// libzip.
void MakeZipWithName(const fs::path& file, const std::string& name) {
  int error = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  static const char kData[] = "evil";
  zip_file_add(za, "good.txt", zip_source_buffer(za, kData, 4, 0), 0);
  zip_file_add(za, name.c_str(), zip_source_buffer(za, kData, 4, 0), ZIP_FL_ENC_RAW);
  ASSERT_EQ(zip_close(za), 0);
}

// out holds the whole expected output, with HOME standing for the home folder; a leading * means
// only its end is compared.
struct BadCase {
  const char* what;
  const char* script;
  const char* out;
  int exit_code;
};

TEST_F(ArchiveBuiltinsTest, BadInputEndsWithFalseOrAClearError) {
  ASSERT_EQ(Sh("cd src && zip -qr ../info.zip ."), 0);
  const std::string good = Read("info.zip");
  Write("truncated.zip", good.substr(0, good.size() / 2));
  Write("text.zip", "not an archive");
  MakeZipWithName(home_ / "up.zip", "../escaped.txt");
  MakeZipWithName(home_ / "root.zip", "/tmp/leafcast_escaped.txt");
  MakeZipWithName(home_ / "drive.zip", "C:\\escaped.txt");
  // 20 << 20 is 20971520 zero bytes, which zip -9 packs small enough to pass the 1000-times ratio
  // the bomb case expects.
  const std::string zeros(20 << 20, '\0');
  Write("zeros.bin", zeros);
  ASSERT_EQ(Sh("zip -q9 bomb.zip zeros.bin && rm zeros.bin"), 0);

  const BadCase cases[] = {
      {"a missing archive", "lg(zipunpack('missing.zip', 'out'));",
       "zipunpack: no archive file HOME/missing.zip\nFalse\n", 0},
      {"an archive that is a folder", "lg(zipunpack('src', 'out'));",
       "zipunpack: no archive file HOME/src\nFalse\n", 0},
      {"a truncated archive", "lg(zipunpack('truncated.zip', 'out'));", "*False\n", 0},
      {"a text file", "lg(zipunpack('text.zip', 'out'));",
       "zipunpack: cannot open \"HOME/text.zip\": Not a zip archive\nFalse\n", 0},
      {"an entry above the folder", "lg(zipunpack('up.zip', 'out'));",
       "zipunpack: refused entry outside the target folder: ../escaped.txt\nFalse\n", 0},
      {"an absolute entry", "lg(zipunpack('root.zip', 'out'));",
       "zipunpack: refused entry outside the target folder: /tmp/leafcast_escaped.txt\nFalse\n", 0},
      {"a drive entry", "lg(zipunpack('drive.zip', 'out'));",
       "zipunpack: refused entry outside the target folder: C:\\escaped.txt\nFalse\n", 0},
      {"a zip bomb", "lg(zipunpack('bomb.zip', 'out'));",
       "zipunpack: refused zip bomb: unpacked size over 1000 times the packed size\nFalse\n", 0},
      {"a listing of a missing archive", "lg('[' + zipfilelist('missing.zip') + ']');", "[]\n", 0},
      {"a listing of a damaged archive", "lg('[' + zipfilelist('truncated.zip') + ']');", "*[]\n",
       0},
      {"packing a file that is not there", "zippack('new.zip', 'nothing.txt'); lg('not here');",
       "zippack: no file HOME/nothing.txt\n", 1},
      {"packing into a folder", "lg('[' + zippack('src', 'src/a.txt') + ']');",
       "zippack: \"HOME/src\" is a folder\n[]\n", 0},
      {"packing into a damaged archive", "lg('[' + zippack('text.zip', 'src/a.txt') + ']');",
       "*[]\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run = RunScript(c.script);
    EXPECT_EQ(run.exit_code, c.exit_code);
    std::string expected = c.out;
    for (size_t at; (at = expected.find("HOME")) != std::string::npos;) {
      expected.replace(at, 4, home_.string());
    }
    if (expected.starts_with("*")) {
      EXPECT_TRUE(run.out.ends_with(expected.substr(1))) << run.out;
    } else {
      EXPECT_EQ(run.out, expected);
    }
    EXPECT_EQ(FilesUnder("out"), Files{});
  }
  // Neither escaping name may be written, and the failed zippack into text.zip must leave its
  // bytes untouched.
  EXPECT_FALSE(fs::exists(home_ / "escaped.txt"));
  EXPECT_FALSE(fs::exists("/tmp/leafcast_escaped.txt"));
  EXPECT_EQ(Read("text.zip"), "not an archive");
}

// Fixed-seed random bytes give the same 3 MiB file each run. stopAt 101 is never reached because
// progress tops out at 100, so the first unpack completes, while stopAt 40 cancels the second,
// which must leave out/stopped empty.
TEST_F(ArchiveBuiltinsTest, ProgressReachesTheScriptAndTrueAborts) {
  std::mt19937 random(5);
  std::string data(3 << 20, '\0');
  for (char& c : data) c = static_cast<char>(random());
  Write("big/data.bin", data);
  ASSERT_EQ(Sh("cd big && zip -q ../big.zip data.bin"), 0);
  RunResult run = RunScript(
      "var seen = []; var stopAt = 101;"
      "function _zipprogress(p) { seen.push(p); return p >= stopAt; }"
      "lg(zipunpack('big.zip', 'out/all')); lg(seen[0] + ' ' + seen[seen.length - 1] + ' ' + "
      "(seen.length > 2));"
      "seen = []; stopAt = 40;"
      "lg(zipunpack('big.zip', 'out/stopped')); lg(seen[seen.length - 1] >= 40);");
  EXPECT_EQ(run.out, "True\n0 100 true\nzipunpack: unpacking cancelled\nFalse\nTrue\n");
  EXPECT_EQ(Read("out/all/data.bin"), data);
  EXPECT_EQ(FilesUnder("out/stopped"), Files{});
}

}  // namespace
}  // namespace leafcast::e2e
