// leafcast send as a user runs it: the test's send script talks to a send
// server the test starts, which records the steps and answers each with a
// follow-up script.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "e2e/script_home.h"
#include "support/local_http_server.h"

namespace leafcast::e2e {
namespace {

// A local HTTP server records each step the send script posts and replies with the follow-up
// script that answer_ chooses. SetUp installs the send script and writes a cfg.ini that points
// SENDSERVER at the server.
class SendCommandTest : public ScriptHomeTest {
 protected:
  void SetUp() override {
    auto on_step = [this](const httplib::Request& req, httplib::Response& res) {
      httplib::Params params;
      httplib::detail::parse_query_text(req.body, params);
      // The step is the form field u; when the request carries an uploaded part named u, that
      // part's content, URL-decoded, replaces it.
      std::string step = params.count("u") ? params.find("u")->second : std::string();
      if (req.has_file("u"))
        step = httplib::detail::decode_url(req.get_file_value("u").content, false);
      std::string answer;
      {
        // Handlers run on server threads while the test reads steps_ and swaps answer_, so every
        // handler touches both only under mutex_.
        std::lock_guard lock(mutex_);
        steps_.push_back(step);
        answer = answer_(step);
      }
      res.set_content(answer, "text/plain");
    };
    server_.server().Post("/step", on_step);
    server_.server().Post("/piece", on_step);
    server_.Start();
    const std::string base = server_.BaseUrl();
    // Default replies: the opening step gets a sub-address, md5 and file-piece steps succeed, and
    // any other step gets the result page address. The base URL is only known after Start, since
    // it carries the server's port.
    answer_ = [base](const std::string& step) -> std::string {
      if (step == "ac=send&moblie=1") return "var suburl = '" + base + "/s/1';";
      if (step.starts_with("md5=") || step.starts_with("f=file:")) return "var succ = true;";
      return "var url = '" + base + "/result';";
    };
    Write("app/do_Send.dst", ReadSource("send/do_Send.dst"));
    Write("data/cfg.ini", "SENDSERVER=" + base + "\r\n");
  }

  static std::string ReadSource(const std::string& name) {
    return testing::ReadBytes(std::filesystem::path(LEAFCAST_TEST_DATA) / name);
  }

  RunResult Send(const std::string& target) {
    // Error output is merged so that progress lines and failure reasons both appear in run.out.
    return RunLeafcast({"--home", home_.string(), "--service-host",
                        "127.0.0.1:" + std::to_string(server_.port()), "send", target},
                       ErrorOutput::kMerged);
  }

  std::vector<std::string> Steps() {
    std::lock_guard lock(mutex_);
    return steps_;
  }

  void SetAnswer(std::function<std::string(const std::string&)> answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

  std::string Result() const { return server_.BaseUrl() + "/result"; }

  std::mutex mutex_;
  std::vector<std::string> steps_;
  std::function<std::string(const std::string&)> answer_;
  // Last, so that it stops before what its handlers use goes.
  testing::LocalHttpServer server_;
};

TEST_F(SendCommandTest, AFileGoesUpInPiecesAndTheResultPageIsPrinted) {
  // 2,500,000 bytes in pieces of 1,048,576 gives three pieces: two full ones and 402,848 bytes in
  // the last. Each piece is posted as a file under data, and the test checks that the piece files
  // are gone afterwards.
  Write("download/novel.txt", std::string(2500000, 'n'));
  RunResult run = Send((home_ / "download/novel.txt").string());
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const std::string data = (home_ / "data").string() + "/";
  EXPECT_EQ(Steps(), (std::vector<std::string>{
                         "ac=send&moblie=1", "md5=8c5986a2e32c8f3d5ddf9b1d856194fa",
                         "f=file:" + data + "novel.txt.0", "f=file:" + data + "novel.txt.1",
                         "f=file:" + data + "novel.txt.2", "f=novel.txt"}))
      << run.out;
  EXPECT_NE(run.out.find("2,500,000 bytes in 3 pieces"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("] 1/3 pieces, 1,048,576 of 2,500,000 bytes"), std::string::npos)
      << run.out;
  EXPECT_NE(
      run.out.find("[##############################] 3/3 pieces, 2,500,000 of 2,500,000 bytes"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("result page: " + Result()), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(home_ / "data/novel.txt.0"));
}

TEST_F(SendCommandTest, AnAddressAndARelativePath) {
  RunResult run = Send("http://example.com/ring tone.mp3");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  // An address is sent as a file_url step, URL-encoded, so the space becomes %20 and the colon and
  // slashes are escaped.
  EXPECT_EQ(Steps().back(), "file_url=http%3A%2F%2Fexample.com%2Fring%20tone.mp3");

  Write("here/b.txt", "b");
  // A relative path is taken from the current folder.
  std::string command = "cd '" + (home_ / "here").string() + "' && " + LEAFCAST_BINARY +
                        " --home '" + home_.string() + "' --service-host 127.0.0.1:1 send b.txt";
  EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(Steps().back(), "f=b.txt");
}

TEST_F(SendCommandTest, ItStopsWithTheReason) {
  // 20,971,521 bytes is one byte more than 20,971,520, so this case expects a file just over that
  // size to be refused as too large.
  Write("download/big.txt", std::string(20971521, 'x'));
  Write("download/ok.txt", "ok");
  const struct {
    const char* name;
    std::string target;
    std::string md5_answer;
    std::string reason;
  } cases[] = {
      {"missing", (home_ / "download/none.txt").string(), "var succ = true;", "none.txt"},
      {"too large", (home_ / "download/big.txt").string(), "var succ = true;",
       "\xe6\x82\xa8\xe8\xbe\x93\xe5\x85\xa5\xe7\x9a\x84\xe6\x96\x87\xe4\xbb\xb6\xe5\xa4\xaa\xe5"
       "\xa4"
       "\xa7"},
      {"refused", (home_ / "download/ok.txt").string(), "var succ = false;",
       "the send service refused the step"},
      {"no answer", (home_ / "download/ok.txt").string(), "", "the send script gave no result"},
      {"already there", (home_ / "download/ok.txt").string(), "var exists = true;",
       "already has this file"},
  };
  const std::string base = server_.BaseUrl();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetAnswer([&c, base](const std::string& step) -> std::string {
      if (step == "ac=send&moblie=1") return "var suburl = '" + base + "/s/1';";
      if (step.starts_with("md5=")) return c.md5_answer;
      return "var succ = true;";
    });
    RunResult run = Send(c.target);
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
    // Whatever the reason a send fails, data must hold one entry afterwards, so no piece files
    // outlive the failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / "data"), {}), 1)
        << "only cfg.ini is left";
  }
  // A blank target and two targets are usage errors: they exit with code 2, not the 1 of a failed
  // send.
  EXPECT_EQ(Send("").exit_code, 2);
  EXPECT_EQ(RunLeafcast({"--home", home_.string(), "send", "a", "b"}).exit_code, 2);
}

}  // namespace
}  // namespace leafcast::e2e
