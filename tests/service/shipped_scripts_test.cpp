// The scripts in app/ run by the leafcast executable against the built-in
// service: the search adds rows, the rows download, the text files hold the
// demo books; the send script takes a file up piece by piece.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/leafcast_process.h"
#include "service/demo_site.h"
#include "service_fixture.h"
#include "text/code_page.h"
#include "text/file_bytes.h"
#include "text/md5.h"

namespace leafcast::testing {
namespace {

namespace fs = std::filesystem;
using e2e::ErrorOutput;
using e2e::RunLeafcast;
using nlohmann::json;

// Copies only the .dst scripts from the source tree's app folder into home/app, where the leafcast
// executable looks for them. copy_file fails if the target exists, so this runs once per home.
void CopyShippedScripts(const fs::path& home) {
  fs::create_directories(home / "app");
  for (const auto& entry : fs::directory_iterator(fs::path(LEAFCAST_SOURCE_DIR) / "app")) {
    if (entry.path().extension() == ".dst") {
      fs::copy_file(entry.path(), home / "app" / entry.path().filename());
    }
  }
}

// The non-blank lines of a saved book, trimmed.
std::vector<std::string> TextLines(const std::string& gbk) {
  // Saved books are GBK, so the bytes are decoded before splitting. The loop runs while start <=
  // size so that a last line without a newline is still read; the text a, CR LF, LF, b, space
  // yields a and b.
  std::vector<std::string> lines;
  std::string all = TextToUtf8(Decode(gbk, kCodePageGbk));
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(ShippedScripts, SearchAddsRowsAndEveryBookDownloadsAsItsChapters) {
  TempFolder home;
  CopyShippedScripts(home.path());
  // Runs the search script with the argument q||夜 and --start all, which starts every row it adds;
  // output and errors are merged for the checks.
  const auto run =
      RunLeafcast({"--home", home.path().string(), "run", "search", "q||夜", "--start", "all"},
                  ErrorOutput::kMerged);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_NE(run.out.find("共找到 2 本 / 2 found"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 of 2 tasks over"), std::string::npos) << run.out;
  // One book is served in UTF-8, the other in GBK.
  for (int id : {1, 3}) {
    // Books 1 and 3 match and are saved under their titles, and each saved file's trimmed lines
    // must equal the demo lines.
    const auto& book = *service::FindDemoBook(id);
    const fs::path file = home / "download" / (book.title + ".txt");
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(TextLines(ReadFileBytes(file)), service::DemoBookLines(book)) << book.title;
  }
  // Book 2 does not match, so no file of it appears.
  EXPECT_FALSE(fs::exists(home / "download" / (service::FindDemoBook(2)->title + ".txt")));
}

TEST(ShippedScripts, ASearchThatFindsNothingAddsNoRow) {
  TempFolder home;
  CopyShippedScripts(home.path());
  const auto run = RunLeafcast(
      {"--home", home.path().string(), "run", "search", "q||no such book", "--start", "all"},
      ErrorOutput::kMerged);
  EXPECT_NE(run.out.find("0 rows"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("nothing found"), std::string::npos) << run.out;
  // With no row nothing is downloaded, so the download folder is not even created.
  EXPECT_FALSE(fs::exists(home / "download"));
}

// Runs do_Send.dst for one step as the send dialog would and evaluates the
// follow-up script it leaves, giving the result variables that are set.
class SendScriptTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    CopyShippedScripts(home_.path());
    // The wrapper includes do_Send.dst, evaluates the _SCRIPT it leaves, and prints as one JSON
    // line after RESULT whichever of suburl, exists, succ and url were defined.
    home_.Write("step.dst",
                "#include \"app/do_Send.dst\"\n"
                "var _result = (function () {\n"
                "  eval(_SCRIPT);\n"
                "  var r = {};\n"
                "  if (typeof suburl != 'undefined') r.suburl = suburl;\n"
                "  if (typeof exists != 'undefined') r.exists = exists;\n"
                "  if (typeof succ != 'undefined') r.succ = succ;\n"
                "  if (typeof url != 'undefined') r.url = url;\n"
                "  return r;\n"
                "})();\n"
                "lg('RESULT ' + JSON.stringify(_result));\n");
  }

  // Each step is a separate leafcast run with _Url set as the dialog sets it. service_host
  // defaults to the fixture's host and can point elsewhere to test an absent service.
  json Step(const std::string& url_param, const std::string& service_host = "") const {
    std::vector<std::string> args = {"--home",         home_.path().string(),
                                     "--service-host", service_host.empty() ? host_ : service_host,
                                     "script",         (home_ / "step.dst").string(),
                                     "_Url",           url_param};
    // _sendurl is passed only once a send address has been obtained.
    if (!sendurl_.empty()) {
      args.push_back("_sendurl");
      args.push_back(sendurl_);
    }
    const auto run = RunLeafcast(args, ErrorOutput::kMerged);
    const size_t at = run.out.find("RESULT ");
    EXPECT_NE(at, std::string::npos) << run.out;
    if (at == std::string::npos) return json();
    // Skips the 7 characters of "RESULT " and parses up to the end of that line.
    return json::parse(run.out.substr(at + 7, run.out.find('\n', at) - at - 7));
  }

  std::string sendurl_;
};

TEST_F(SendScriptTest, AFileGoesUpPieceByPieceAndEndsWithItsResultPage) {
  const json address = Step("ac=send&moblie=1");
  ASSERT_TRUE(address.contains("suburl")) << address;
  sendurl_ = address["suburl"];
  EXPECT_EQ(sendurl_.rfind("http://" + host_ + "/quillbay/send/", 0), 0u);

  // The dialog's pieces of a 2,500,000-byte file: 1 MiB, 1 MiB and the rest.
  // Not in data/, where every start of the program clears old pieces.
  std::string content(2'500'000, '\0');
  // Letters A to W repeating, split below into pieces of 1,048,576 bytes: two full ones and one of
  // 402,848.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('A' + i % 23);
  const size_t piece_size = 1'048'576;
  std::vector<fs::path> pieces;
  for (size_t i = 0; i * piece_size < content.size(); ++i) {
    pieces.push_back(home_ / "pieces" / ("big.txt." + std::to_string(i)));
    home_.Write("pieces/big.txt." + std::to_string(i), content.substr(i * piece_size, piece_size));
  }
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(Step("md5=" + TextToUtf8(Md5OfBytes(content))), json::parse(R"({"succ":true})"));
  for (const fs::path& piece : pieces) {
    // Each piece goes up as f=file:<path>, naming a local file.
    EXPECT_EQ(Step("f=file:" + piece.string()), json::parse(R"({"succ":true})")) << piece;
  }
  // A plain f=<name> without file: is the finish step.
  const json finished = Step("f=big.txt");
  ASSERT_TRUE(finished.contains("url")) << finished;
  EXPECT_FALSE(finished.contains("succ"));
  EXPECT_EQ(ReadFileBytes(home_ / "sent" / "big.txt"), content);
  const std::string url = finished["url"];
  auto page = Get(url.substr(url.find("/quillbay/")));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("big.txt"), std::string::npos);

  // Announcing the same file again: the service has it already.
  const json again = Step("md5=" + TextToUtf8(Md5OfBytes(content)));
  // The second announcement finds the stored copy and returns the same result page url.
  EXPECT_EQ(again["exists"], true);
  EXPECT_EQ(again["url"], url);
}

TEST_F(SendScriptTest, AnAddressIsOneStepAndFailuresComeBackAsSuccFalse) {
  sendurl_ = Step("ac=send&moblie=1")["suburl"];
  // A file_url step stores nothing to upload and answers with a url at once.
  const json sent = Step("file_url=http%3A%2F%2Fexample.com%2Fa%20b.txt");
  ASSERT_TRUE(sent.contains("url")) << sent;
  EXPECT_FALSE(sent.contains("succ"));
  // A finish before any announcement is refused.
  EXPECT_EQ(Step("f=nothing.txt"), json::parse(R"({"succ":false})"));
  // No service there at all.
  EXPECT_EQ(Step("ac=send&moblie=1", "127.0.0.1:1"), json::parse(R"({"succ":false})"));
}

}  // namespace
}  // namespace leafcast::testing

namespace leafcast::testing {
namespace {

// What ./run.sh runs after its build, on a machine without a display.
TEST(MainJob, WithoutADisplayDownloadsTheDemoBooksAndSaysWhereTheyAre) {
  TempFolder home;
  CopyShippedScripts(home.path());
  // Unsets both display variables so the script takes its no-display path; stdin is /dev/null and
  // stderr joins stdout in the pipe.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" LEAFCAST_SOURCE_DIR
                              "/tools/main-job.sh' '" LEAFCAST_BINARY "' '" +
                              home.path().string() + "' </dev/null 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("2 of 2 tasks over"), std::string::npos) << out;
  EXPECT_NE(out.find("The books are in " + home.path().string() + "/download/"), std::string::npos)
      << out;
  // The script's output names each downloaded book, and each file exists in home/download.
  for (int id : {1, 3}) {
    const auto& book = *service::FindDemoBook(id);
    EXPECT_NE(out.find(book.title + ".txt"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(home / "download" / (book.title + ".txt")));
  }
}

}  // namespace
}  // namespace leafcast::testing
