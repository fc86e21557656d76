/*
 * Checks the protected script format and the EncryptScript folder walk. ProtectScriptText stores a
 * marker, a key of 32 hex digits and the text enciphered with that key, in GBK inside one gzip
 * member, and gives no value when no key reads back. OpenScriptBytes accepts that form with or
 * without gzip, and also plain UTF-8, plain GBK and gzipped text. EncryptScript copies only .dst
 * files, protected, from a source tree to a target, returns the files it could not protect, and
 * takes an empty source as the program folder set by InitAppPath.
 */
#include "runtime/script_thread/protected_script.h"

#include <gtest/gtest.h>

#include "script_thread_fixture.h"
#include "text/app_path.h"
#include "text/gzip.h"
#include "text/md5.h"
#include "text/text_cipher.h"

namespace leafcast::testing {
namespace {

using Lines = std::vector<std::string>;

class ProtectedScriptTest : public ScriptThreadTest {};

TEST_F(ProtectedScriptTest, WritesTheMarkerTheKeyAndTheCipherTextInOneGzipMember) {
  Text text = T("lg('中文 ok');\r\n");
  Bytes file = ProtectScriptText(text).value();
  EXPECT_EQ(file.substr(0, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x00", 10));
  Text content = AnsiToText(GzipDecompress(file));
  // The key is the MD5 hex of the source text itself.
  Text key = Md5Hex(text);
  // Decompressed content is the marker, then the key, then the cipher text made with that key.
  EXPECT_EQ(content, u"DOSCRIPTER1.0" + key + EncryptText(text, key));
  EXPECT_EQ(OpenScriptBytes(file), text);
}

TEST_F(ProtectedScriptTest, OpensEveryKindOfScriptFile) {
  Text plain = T("lg('中文');");
  struct Case {
    const char* what;
    Bytes bytes;
    Text text;
  };
  // The key is not checked against the text, so 32 k digits still open; a marker alone opens as
  // empty, and bytes that only begin like gzip are read as plain text.
  const Case cases[] = {
      {"plain UTF-8", TextToUtf8(plain), plain},
      {"plain GBK", TextToAnsi(plain), plain},
      {"gzip of plain text", GzipCompress(TextToUtf8(plain)), plain},
      {"protected", ProtectScriptText(plain).value(), plain},
      {"protected without gzip",
       TextToAnsi(u"DOSCRIPTER1.0" + Md5Hex(plain) + EncryptText(plain, Md5Hex(plain))), plain},
      {"any key is accepted",
       GzipCompress(
           TextToAnsi(u"DOSCRIPTER1.0" + Text(32, u'k') + EncryptText(plain, Text(32, u'k')))),
       plain},
      {"marker alone", GzipCompress("DOSCRIPTER1.0"), Text()},
      {"broken gzip is plain bytes", Bytes("\x1F\x8B\x08garbage", 10),
       AnsiToText("\x1F\x8B\x08garbage")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpenScriptBytes(c.bytes), c.text);
  }
  // Cipher text that does not decode gives some text, never an exception.
  EXPECT_NO_THROW(
      OpenScriptBytes(GzipCompress("DOSCRIPTER1.0" + std::string(32, 'a') + "%%%\xff")));
}

TEST_F(ProtectedScriptTest, EncryptScriptProtectsTheDstTreeOnly) {
  Write("app/a.dst", "lg('a');");
  Write("app/sub/b.dst", "\xEF\xBB\xBFlg('b 中');");
  Write("app/readme.txt", "text");
  Text app = DirText() + u"/app";
  Text out = DirText() + u"/out";
  // Version 1 protects each .dst under app into out, keeping sub folders and dropping the leading
  // bytes of b.dst's source; other files are skipped and sources stay untouched.
  EncryptScript(app, out, 1);
  EXPECT_EQ(OpenScriptBytes(ReadBytes(dir_ / "out/a.dst")), u"lg('a');");
  EXPECT_EQ(OpenScriptBytes(ReadBytes(dir_ / "out/sub/b.dst")), T("lg('b 中');"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out/readme.txt"));
  EXPECT_EQ(ReadBytes(dir_ / "app/a.dst"), "lg('a');");

  // Protecting a folder onto itself leaves the source file as it was.
  EncryptScript(app, app, 1);
  EXPECT_EQ(ReadBytes(dir_ / "app/a.dst"), "lg('a');");
  // Version 2 creates the target folder but writes no file into it.
  EncryptScript(app, DirText() + u"/v2", 2);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "v2"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "v2/a.dst"));
}

TEST_F(ProtectedScriptTest, ATargetInsideTheSourceIsNotProtectedIntoItself) {
  Write("app/a.dst", "lg('a');");
  // The walk must skip a target nested in the source, or out/out would appear.
  EncryptScript(DirText() + u"/app", DirText() + u"/app/out", 1);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "app/out/a.dst"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "app/out/out"));
}

// The cipher text is stored in GBK, so a character enciphered with the MD5
// key may lose its form there; another key of 32 hex digits is chosen then,
// and a text that no key carries is refused rather than garbled.
TEST_F(ProtectedScriptTest, TheProtectedFormAlwaysOpensAsItsSourceOrIsRefused) {
  struct Case {
    const char* text;
    bool carried;
    bool md5_key_carries;
  };
  // The first text reads back only under a key other than its MD5; the last three have no key at
  // all.
  const Case cases[] = {
      {"lg('“引号” — 破折号 《书名》 省略…');", true, false},
      {"lg('ok');", true, true},
      {"", true, true},
      {"lg('\xC2\xB7');", false, false},  // · (U+00B7): no hex digit carries it
      {"lg('\xC3\xBF');", false, false},  // ÿ neither
      {"lg('😀');", false, false},         // nothing beyond the BMP has a GBK form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Text text = T(c.text);
    const Text md5 = Md5Hex(text);
    // Builds the form by hand with the MD5 key to see whether that key alone reads back.
    EXPECT_EQ(OpenScriptBytes(GzipCompress(
                  TextToAnsi(u"DOSCRIPTER1.0" + md5 + EncryptText(text, md5)))) == text,
              c.md5_key_carries);
    std::optional<Bytes> file = ProtectScriptText(text);
    ASSERT_EQ(file.has_value(), c.carried);
    if (!file) continue;
    EXPECT_EQ(OpenScriptBytes(*file), text);
    // The key stays 32 lowercase hex digits, the MD5 key where it carries.
    const Text key = AnsiToText(GzipDecompress(*file)).substr(13, 32);
    EXPECT_EQ(key.find_first_not_of(u"0123456789abcdef"), Text::npos);
    EXPECT_EQ(key == md5, c.md5_key_carries);
  }
}

TEST_F(ProtectedScriptTest, EncryptScriptNamesWhatItCouldNotProtectAndWritesNothingGarbled) {
  Write("app/good.dst", "lg('“ok”');");
  Write("app/dot.dst", TextToUtf8(T("lg('\xC2\xB7');")));
  // Only the file no key can carry is reported, and the other is still written.
  const auto failures = EncryptScript(DirText() + u"/app", DirText() + u"/out", 1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].file, DirText() + u"/app/dot.dst");
  EXPECT_EQ(OpenScriptBytes(ReadBytes(dir_ / "out/good.dst")), T("lg('“ok”');"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out/dot.dst"));
  // A target that cannot be written names every file.
  Write("blocker", "");
  // A file stands where the target's parent folder should be, so nothing can be written and both
  // files are reported.
  const auto blocked = EncryptScript(DirText() + u"/app", DirText() + u"/blocker/out", 1);
  EXPECT_EQ(blocked.size(), 2u);
}

TEST_F(ProtectedScriptTest, AnEmptyFolderIsTheProgramFolder) {
  // Never "/name": that would walk the root of the file system.
  InitAppPath(dir_);
  struct Restore {
    ~Restore() { InitAppPath({}); }
  } restore;
  Write("top.dst", "lg('top');");
  Write("sub/inner.dst", "lg('inner');");
  // An empty source means the program folder, a relative target lands under it, and the walk skips
  // that target.
  EXPECT_TRUE(EncryptScript(u"", u"complie", 1).empty());
  EXPECT_EQ(OpenScriptBytes(ReadBytes(dir_ / "complie/top.dst")), u"lg('top');");
  EXPECT_EQ(OpenScriptBytes(ReadBytes(dir_ / "complie/sub/inner.dst")), u"lg('inner');");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "complie/complie"));
}

TEST_F(ProtectedScriptTest, AScriptProtectedByEncryptScriptRunsLikeItsSource) {
  Write("app/job.dst",
        "var s = '中文';\nfor (var i = 0; i < 3; i++) lg(s + i);\nlg(_ThreadName);\n");
  // encryptscript called from a script without a version argument still writes protected files and
  // logs nothing.
  ThreadRun protect = RunScript(u"encryptscript(src, dst);", u"p", [&](TDoScript& t) {
    t.InitVariable =
        VariantArray{Text(u"src"), DirText() + u"/app", Text(u"dst"), DirText() + u"/out"};
  });
  EXPECT_TRUE(protect.log.empty());
  ThreadRun original = RunScript(DirText() + u"/app/job.dst", u"job");
  ThreadRun guarded = RunScript(DirText() + u"/out/job.dst", u"job");
  EXPECT_EQ(original.log, (Lines{"中文0", "中文1", "中文2", "job"}));
  EXPECT_EQ(guarded.log, original.log);
  // The protected file differs from its source yet runs to the same log, the thread name included.
  EXPECT_NE(ReadBytes(dir_ / "out/job.dst"), ReadBytes(dir_ / "app/job.dst"));
}

TEST_F(ProtectedScriptTest, IncludedUnitsAreNeverDeciphered) {
  Write("lib.js", ProtectScriptText(u"var fromlib = 1;").value());
  // An included unit is compiled as plain source, so protected bytes in it fail to compile.
  ThreadRun run = RunScript(u"#include \"lib.js\"\nlg(typeof fromlib);", u"t", [&](TDoScript& t) {
    t.OnIncludePath = [&](std::vector<Text>& folders) { folders.push_back(DirText()); };
  });
  EXPECT_EQ(run.result, ScriptRunResult::kCompileError);
}

}  // namespace
}  // namespace leafcast::testing
