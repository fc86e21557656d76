#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "e2e/leafcast_process.h"
#include "support/local_http_server.h"
#include "support/temp_folder.h"
#include "text/code_page.h"
#include "text/gzip.h"

namespace leafcast {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(LEAFCAST_TEST_DATA) / "http_builtins";

using testing::ReadBytes;

std::string Gbk(const char* utf8) { return Encode(T(utf8), kCodePageGbk); }
std::string Big5(const char* utf8) { return Encode(T(utf8), kCodePageBig5); }

std::string Page(const std::string& head, const std::string& body) {
  return "<html><head>" + head + "<title>t</title></head><body>" + body + "</body></html>";
}

// The server packs text/* bodies itself when the client accepts gzip, as
// real servers do; the bodies this test packs (or claims to) are not text.
constexpr const char* kUncompressed = "application/octet-stream";

// The small site the scripts fetch from: pages in GBK, UTF-8 and Big5 with
// and without declarations, gzip, redirects, cookies, error statuses, and
// echoes of what the client sent.
class Site {
 public:
  Site() {
    auto& s = server_.server();
    auto html = [&s](const std::string& path, std::string body, const char* type) {
      s.Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, type);
      });
    };
    const char* kMetaGbk = R"(<meta http-equiv="Content-Type" content="text/html; charset=gbk">)";
    const char* kMetaUtf8 =
        R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)";
    html("/gbk-meta", Page(kMetaGbk, Gbk("中文页面")), "text/html");
    html("/gb2312-plain", Page("", Gbk("中文页面")), "text/html");
    html("/utf8-meta", Page(kMetaUtf8, "中文页面"), "text/html");
    html("/utf8-plain", Page("", "中文页面"), "text/html");
    html("/utf8-header", Page("", "中文页面"), "text/html; charset=UTF-8");
    html("/gbk-meta-utf8-header", Page(kMetaGbk, Gbk("中文页面")), "text/html; charset=utf-8");
    html("/gbk-header", Page(kMetaUtf8, Gbk("中文页面")), "text/html; charset=gbk");
    html("/quoted", Page(R"(<meta charset="utf-8">)", "中文页面"), "text/html");
    html("/quoted-utf8-header", Page(R"(<meta charset="utf-8">)", "中文页面"),
         "text/html; charset=utf-8");
    html("/utf8-bom", "\xEF\xBB\xBF" + Page("", "中文页面"), "text/html");
    html("/big5", Page("", Big5("繁體中文")), "text/html");
    s.Get("/gzip", [kMetaUtf8](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(GzipCompress(Page(kMetaUtf8, "压缩页面")), kUncompressed);
    });
    s.Get("/bad-gzip", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(Page("", "not packed"), kUncompressed);
    });
    s.Get("/corrupt-gzip", [kMetaUtf8](const httplib::Request&, httplib::Response& res) {
      std::string packed = GzipCompress(Page(kMetaUtf8, "压缩页面"));
      packed.resize(packed.size() / 2);
      res.set_header("Content-Encoding", "gzip");
      res.set_content(packed, kUncompressed);
    });
    s.Get("/redirect",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/utf8-meta"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nothing here", "text/plain");
    });
    s.Get("/created", [](const httplib::Request&, httplib::Response& res) {
      res.status = 201;
      res.set_content("made", "text/plain");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    s.Get("/set-cookie", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "a=1; path=/");
      res.set_header("Set-Cookie", "b=2; Max-Age=3600");
      res.set_header("Set-Cookie", "c=3");
      res.set_content("cookies", "text/plain");
    });
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      std::string out = req.method + " " + req.version + " " + req.target;
      for (const char* name : {"Content-Type", "Cookie", "X-A", "X-Empty", "Referer", "User-Agent",
                               "Accept-Language"}) {
        if (req.has_header(name))
          out += std::string("\n") + name + ": " + req.get_header_value(name);
      }
      for (const auto& [name, file] : req.files) {
        out += "\npart " + name + (file.filename.empty() ? "" : " file " + file.filename) + " = " +
               file.content;
      }
      if (req.files.empty() && !req.body.empty()) out += "\nbody " + req.body;
      res.set_content(out, "text/plain");
    };
    s.Get(R"(/echo.*)", echo);
    s.Post(R"(/echo.*)", echo);
    server_.Start();
  }

  std::string Base() const { return server_.BaseUrl(); }

 private:
  testing::LocalHttpServer server_;
};

class HttpBuiltinsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new Site; }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }

  // Runs a script with `base` (the site) and `dir` (the program folder) as
  // variables; in what it prints both read BASE and DIR.
  e2e::RunResult Run(const fs::path& script, const std::vector<std::string>& more = {}) {
    const std::string dir = home_.path().string();
    std::vector<std::string> args = {"--home", dir,           "script", script.string(),
                                     "base",   site_->Base(), "dir",    dir};
    args.insert(args.end(), more.begin(), more.end());
    e2e::RunResult run = e2e::RunLeafcast(args, e2e::ErrorOutput::kMerged);
    for (const auto& [from, to] : {std::pair{dir, std::string("DIR")}, {site_->Base(), "BASE"}}) {
      for (size_t at = run.out.find(from); at != std::string::npos; at = run.out.find(from, at)) {
        run.out.replace(at, from.size(), to);
      }
    }
    // Multipart boundaries come from the clock.
    run.out = std::regex_replace(run.out, std::regex("boundary=-{27}[0-9]{15}"), "boundary=B");
    return run;
  }

  // Every language's twin of `program` prints the lines of program.out.
  void ExpectInEveryLanguage(const std::string& program,
                             const std::vector<const char*>& extensions = {"js", "pas"}) {
    const std::string expected = ReadBytes(kData / (program + ".out"));
    ASSERT_FALSE(expected.empty()) << program;
    for (const char* ext : extensions) {
      const fs::path file = kData / (program + "." + ext);
      SCOPED_TRACE(file.string());
      e2e::RunResult run = Run(file);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.out, expected);
    }
  }

  static Site* site_;
  testing::TempFolder home_;
};

Site* HttpBuiltinsTest::site_ = nullptr;

TEST_F(HttpBuiltinsTest, DownFetchesDecodesAndReportsFailuresAsStatusCodes) {
  ExpectInEveryLanguage("down");
  // The body is saved unpacked and undecoded, under normalised folders.
  EXPECT_EQ(
      home_.Read("saved/deep/page.html"),
      Page(R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)", "压缩页面"));
  EXPECT_EQ(home_.Read("saved/rel.html").find("中文页面") != std::string::npos, true);
  EXPECT_FALSE(fs::exists(home_ / "saved/missing.html"));
}

// The idioms every site script uses, in all four languages.
TEST_F(HttpBuiltinsTest, SiteScriptIdiomsWorkInEveryLanguage) {
  ExpectInEveryLanguage("site", {"js", "pas", "bas", "c"});
}

TEST_F(HttpBuiltinsTest, HttpGetClassReadsAndWritesTheRequestObject) {
  ExpectInEveryLanguage("http_get");
}

TEST_F(HttpBuiltinsTest, RegexFunctionsAndTRegExpObjects) { ExpectInEveryLanguage("regex"); }

// Each failure ends as the regex functions promise: a pattern error stops
// the thread with its "check it regex:" line (splitpick only logs it), a
// missing callback is named and stops the thread, a failing regpick callback
// stops it silently, and errors of splitpick callbacks and of TRegExp
// members reach the script, which may catch them.
TEST_F(HttpBuiltinsTest, RegexFailuresStopOrReachTheScriptAsTheFunctionSays) {
  struct Case {
    const char* which;
    const char* out;
  };
  const Case cases[] = {
      {"regmatch",
       "check it regex:x(;Error in regex : x(; at offset 2: missing closing parenthesis\n"},
      {"regreplace",
       "check it regex:a);Error in regex : a); at offset 1: unmatched closing "
       "parenthesis\n"},
      {"regpick",
       "check it regex:(;Error in regex : (; at offset 1: missing closing parenthesis\n"},
      {"missing", "cant find callback：nothere，Please Check again.\n"},
      {"missing split", "cant find callback：nothere，Please Check again.\n"},
      {"callback throws", ""},
      {"one parameter", ""},
      {"split pattern",
       "check it regex:x(;Error in regex : x(; at offset 2: missing closing parenthesis\n"
       "went on\n"},
      {"split throws", "caught piece failed on b\nwent on\n"},
      {"member",
       "caught TPerlRegEx.Compile() - Error in regex : a(; at offset 2: missing closing "
       "parenthesis\nwent on\n"},
  };
  for (const char* ext : {"js", "pas"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ext) + " " + c.which);
      e2e::RunResult run = Run(kData / (std::string("regex_errors.") + ext), {"which", c.which});
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.out, c.out);
    }
  }
}

}  // namespace
}  // namespace leafcast
