/*
 * Drives the send dialog end to end against a local HTTP server. do_Send.dst posts _Url and
 * _sendurl fields, which SendServer records, and the reply is a follow-up script whose suburl,
 * exists, succ and url variables steer the dialog. A first request learns the send address. A
 * local file is then announced by MD5, cut into numbered pieces under data, uploaded piece by
 * piece and finished by name, after which the result page shows and the pieces are deleted. Later
 * tests cover the built-in service, cleanup at start and end, and the helpers that split files and
 * build parameter texts.
 */
#include "shell/send_flow.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

#include "service/builtin_service.h"
#include "shell/send_pieces.h"
#include "shell_fixture.h"
#include "support/local_http_server.h"
#include "text/app_path.h"
#include "text/file_bytes.h"
#include "text/md5.h"

namespace leafcast {
namespace {

using testing::ServeUntil;
using testing::ShellTest;

std::string Utf8(const Text& text) { return TextToUtf8(text); }

// Bytes that differ from piece to piece, so a piece out of place shows.
std::string Content(size_t size) {
  // The i/1000 term shifts the 251-byte cycle every thousand bytes, so equal-length pieces differ.
  // For example, byte 1000 is (7000 + 1) % 251 = 224.
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 1000) % 251);
  return bytes;
}

// One request as the send server got it.
struct Received {
  std::string url;       // _Url
  std::string send_url;  // _sendurl; empty when the script had none
  std::string piece_name;
  std::string piece;
};

// The send service of the tests: records every request and answers with a
// follow-up script that the test chooses per step.
class SendServer {
 public:
  using Answer = std::function<std::string(const Received&)>;

  // One handler serves both paths. httplib calls it on its own threads while tests read received_,
  // so recording and answering happen under the mutex.
  SendServer() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      Received got;
      got.url = Field(req, "u");
      got.send_url = Field(req, "s");
      if (req.has_file("piece")) {
        auto file = req.get_file_value("piece");
        got.piece_name = file.filename;
        got.piece = file.content;
      }
      std::string answer;
      {
        std::lock_guard lock(mutex_);
        received_.push_back(got);
        // An answer set by a test replaces DefaultAnswer. Choosing the answer inside the same lock
        // keeps it in step with the recorded request.
        answer = answer_ ? answer_(got) : DefaultAnswer(got);
      }
      res.set_content(answer, "text/plain; charset=utf-8");
    };
    http_.server().Post("/step", handle);
    http_.server().Post("/piece", handle);
    http_.Start();
  }

  Text Base() const { return http_.Url(""); }
  std::string SendUrl() const { return Utf8(http_.Url("/s/1")); }
  std::string ResultUrl() const { return Utf8(http_.Url("/result")); }

  // What a working service answers.
  std::string DefaultAnswer(const Received& got) const {
    // The address request gets suburl, and announcements and pieces get succ true. Anything else,
    // such as a finish or an address send, gets the result page url.
    if (got.url == "ac=send&moblie=1") return "var suburl = '" + SendUrl() + "';";
    if (got.url.starts_with("md5=") || got.url.starts_with("f=file:")) return "var succ = true;";
    return "var url = '" + ResultUrl() + "';";
  }

  void SetAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  std::vector<Received> Requests() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::vector<std::string> Urls() const {
    std::vector<std::string> urls;
    for (const Received& got : Requests()) urls.push_back(got.url);
    return urls;
  }

 private:
  // A form field of the body, multipart or not (the script's POST names no
  // content type, so the server does not parse it by itself).
  static std::string Field(const httplib::Request& req, const std::string& name) {
    // A multipart field is a part whose content is URL-decoded. Otherwise the whole body is parsed
    // as a query string.
    if (req.has_file(name))
      return httplib::detail::decode_url(req.get_file_value(name).content, false);
    httplib::Params params;
    httplib::detail::parse_query_text(req.body, params);
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
  }

  testing::LocalHttpServer http_;
  mutable std::mutex mutex_;
  std::vector<Received> received_;
  Answer answer_;
};

// A dialog view that records what it is told.
class RecordingView : public SendDialogView {
 public:
  void NextButtonChanged(bool enabled, const Text& caption) override {
    next.push_back({enabled, caption});
  }
  void ShowResultPage(const Text& url) override { pages.push_back(url); }
  void ShowMessage(const Text& text) override { messages.push_back(text); }
  void ShowError(const Text& text) override { errors.push_back(text); }
  void RequestStarted(SendRequestKind kind, const SendProgress& progress) override {
    started.push_back(kind);
    progresses.push_back(progress);
  }
  void RequestOver(SendRequestKind kind, const SendResults&) override { over.push_back(kind); }

  std::vector<std::pair<bool, Text>> next;
  std::vector<Text> pages;
  std::vector<Text> messages;
  std::vector<Text> errors;
  std::vector<SendRequestKind> started;
  std::vector<SendProgress> progresses;
  std::vector<SendRequestKind> over;
};

class SendFlowTest : public ShellTest {
 protected:
  // Copies the test do_Send.dst and points SENDSERVER at the local server before StartApp, so the
  // app starts with that address.
  void SetUp() override {
    std::filesystem::create_directories(home_ / "app");
    std::filesystem::copy_file(std::filesystem::path(LEAFCAST_TEST_DATA) / "send/do_Send.dst",
                               home_ / "app/do_Send.dst");
    home_.Write("data/cfg.ini", "SENDSERVER=" + Utf8(server_.Base()) + "\r\n");
    StartApp();
  }

  SendFlow& Send() { return app_->Send(); }

  // Init comes last, after the view, path and autosend are set, because it may already start a
  // request.
  std::shared_ptr<SendDialog> OpenDialog(const Text& path, bool auto_send) {
    auto dialog = Send().CreateDialog();
    dialog->SetView(&view_);
    dialog->FilePath = path;
    dialog->autosend = auto_send;
    dialog->Init();
    return dialog;
  }

  // Serves the loop until the dialog's scripts are over.
  bool Settled(const std::shared_ptr<SendDialog>& dialog) {
    // Waits first for the dialog's running count and then for every script to end, each for up to
    // a minute.
    return ServeUntil([&] { return dialog->Running() == 0; }, 60000) &&
           ServeUntil([&] { return app_->ScriptManage().ScriptCount() == 0; }, 60000);
  }

  // Learns the send address through a dialog of its own.
  void LearnSendUrl() {
    // This dialog sends the address request. Afterwards Send().SendUrl holds the server's /s/1,
    // and later dialogs skip that request.
    auto dialog = OpenDialog(u"", false);
    ASSERT_TRUE(Settled(dialog));
    ASSERT_EQ(Utf8(Send().SendUrl()), server_.SendUrl());
  }

  // Pieces are named as the data path plus the file name plus .<index>.
  std::string DataFile(const std::string& name) const { return Utf8(DataPath()) + name; }

  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home_ / "data"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // debug.log is in GBK.
  std::string DebugLog() const { return Utf8(Decode(home_.Read("debug.log"), kCodePageAnsi)); }

  SendServer server_;
  RecordingView view_;
};

TEST_F(SendFlowTest, LocalFilesGoUpPieceByPieceInOrderThenFinish) {
  struct Case {
    const char* name;
    size_t size;
    std::vector<size_t> pieces;
    const char* finished_as;
  };
  // Pieces are 1048576 bytes, so 2500000 splits into two full pieces plus 402848. A .htm file
  // finishes as .txt. An empty file sends no piece but is still announced and finished. 20971520
  // bytes, or twenty pieces, is still accepted.
  const Case cases[] = {
      {"novel.txt", 2500000, {1048576, 1048576, 402848}, "novel.txt"},
      {"a.htm", 10, {10}, "a.txt"},
      {"a.b.txt", 1048576, {1048576}, "a.b.txt"},
      {"empty.txt", 0, {}, "empty.txt"},
      {"limit.txt", 20971520, std::vector<size_t>(20, 1048576), "limit.txt"},
  };
  LearnSendUrl();
  const std::string send_url = server_.SendUrl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content = Content(c.size);
    home_.Write(std::string("download/") + c.name, content);
    // Requests made by earlier cases are skipped by their count.
    size_t first = server_.Requests().size();
    // A fresh view for each case makes the progress indexes start from zero.
    view_ = RecordingView();
    auto dialog = OpenDialog(PathToText(home_ / "download" / c.name), false);
    EXPECT_TRUE(dialog->NextEnabled());
    // The address is already known, so Next is enabled, but it keeps the wait caption until
    // clicked.
    EXPECT_EQ(dialog->NextCaption(), kSendWaitCaption);
    dialog->NextBtnClick();
    EXPECT_FALSE(dialog->NextEnabled());
    ASSERT_TRUE(Settled(dialog));

    std::vector<Received> got = server_.Requests();
    got.erase(got.begin(), got.begin() + static_cast<long>(first));
    // The expected order is the md5 announcement, then each piece as f=file:<piece path>, then
    // f=<name>.txt.
    std::vector<std::string> expected = {"md5=" + Utf8(Md5OfBytes(content))};
    for (size_t i = 0; i < c.pieces.size(); ++i)
      expected.push_back("f=file:" + DataFile(std::string(c.name) + "." + std::to_string(i)));
    expected.push_back(std::string("f=") + c.finished_as);
    ASSERT_EQ(got.size(), expected.size());
    std::string joined;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].url, expected[i]) << i;
      EXPECT_EQ(got[i].send_url, send_url) << i;
      // Only piece requests carry a file part, so the announcement and the finish are skipped.
      if (i == 0 || i + 1 == got.size()) continue;
      EXPECT_EQ(got[i].piece_name, DataFile(std::string(c.name) + "." + std::to_string(i - 1)));
      EXPECT_EQ(got[i].piece.size(), c.pieces[i - 1]) << i;
      joined += got[i].piece;
    }
    EXPECT_EQ(joined, content);
    // SendFileName is the finished name without its four-character .txt ending, so a.txt gives a.
    EXPECT_EQ(Utf8(Send().SendFileName()), std::string(c.finished_as, strlen(c.finished_as) - 4));
    // The result page shows, and no piece is left.
    EXPECT_EQ(dialog->Step(), 2);
    EXPECT_EQ(Utf8(dialog->ResultUrl()), server_.ResultUrl());
    EXPECT_EQ(view_.pages, std::vector<Text>{dialog->ResultUrl()});
    EXPECT_FALSE(Send().SendPieces().has_value());
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"cfg.ini"});
    // Progress counts the pieces.
    for (size_t i = 0; i < view_.progresses.size(); ++i) {
      // The announcement is request 0, so the upload at index i reports piece i - 1 out of the
      // total number of pieces.
      if (view_.started[i] != SendRequestKind::kUploadPiece) continue;
      EXPECT_EQ(view_.progresses[i].piece, i - 1);
      EXPECT_EQ(view_.progresses[i].pieces, c.pieces.size());
    }
  }
}

// Only the first dialog sends ac=send&moblie=1, and that request has no _sendurl. The second
// dialog reuses the learned address and sends nothing within 300 ms.
TEST_F(SendFlowTest, TheFirstDialogAsksForTheAddressAndLaterOnesDoNot) {
  auto first = OpenDialog(u"", false);
  EXPECT_FALSE(first->NextEnabled());
  EXPECT_EQ(first->NextCaption(), kSendWaitCaption);
  ASSERT_TRUE(Settled(first));
  EXPECT_EQ(server_.Urls(), std::vector<std::string>{"ac=send&moblie=1"});
  EXPECT_EQ(server_.Requests()[0].send_url, "");
  EXPECT_TRUE(first->NextEnabled());
  EXPECT_EQ(first->NextCaption(), kSendNextCaption);
  first->Close();

  auto second = OpenDialog(u"", false);
  EXPECT_TRUE(second->NextEnabled());
  EXPECT_EQ(second->NextCaption(), kSendWaitCaption);
  // The condition is never true, so this simply serves for 300 ms.
  ServeUntil([] { return false; }, 300);
  EXPECT_EQ(server_.Requests().size(), 1u);
}

// With autosend set, the dialog goes from learning the address straight into sending the file,
// without any click.
TEST_F(SendFlowTest, AutoSendGoesOnOnceTheAddressIsKnown) {
  home_.Write("download/b.txt", "hello");
  auto dialog = OpenDialog(PathToText(home_ / "download/b.txt"), true);
  ASSERT_TRUE(Settled(dialog));
  EXPECT_EQ(server_.Urls(),
            (std::vector<std::string>{"ac=send&moblie=1", "md5=" + Utf8(Md5OfBytes("hello")),
                                      "f=file:" + DataFile("b.txt.0"), "f=b.txt"}));
  EXPECT_EQ(dialog->Step(), 2);
}

// An address goes as one URL-encoded file_url request with no pieces, and non-ASCII characters
// become percent-encoded bytes.
TEST_F(SendFlowTest, AnAddressIsSentAsOneRequestWithoutPieces) {
  LearnSendUrl();
  const struct {
    const char16_t* address;
    const char* sent;
  } cases[] = {
      {u"http://example.com/a b.mp3", "file_url=http%3A%2F%2Fexample.com%2Fa%20b.mp3"},
      {u"http://x/\u94c3\u58f0.mp3?a=1&b=2",
       "file_url=http%3A%2F%2Fx%2F%C1%E5%C9%F9.mp3%3Fa%3D1%26b%3D2"},
  };
  for (const auto& c : cases) {
    size_t first = server_.Requests().size();
    auto dialog = OpenDialog(c.address, false);
    dialog->NextBtnClick();
    EXPECT_FALSE(dialog->NextEnabled());
    ASSERT_TRUE(Settled(dialog));
    std::vector<std::string> urls = server_.Urls();
    ASSERT_EQ(urls.size(), first + 1);
    EXPECT_EQ(urls.back(), c.sent);
    EXPECT_EQ(dialog->Step(), 2);
    EXPECT_FALSE(Send().SendPieces().has_value());
  }
}

// The follow-up variables are read in order. A true or 1 exists stops the send. A succ that is
// true or 'true' lets uploads go on, and a false one stops them. url shows the page whatever came
// before. With nothing usable, Next is enabled again.
TEST_F(SendFlowTest, ResultVariablesAreTakenInTheirOrder) {
  LearnSendUrl();
  home_.Write("download/c.txt", Content(1500000));
  const std::string result = server_.ResultUrl();
  struct Case {
    const char* name;
    std::string md5_answer;  // answer to the announcement
    int refused_piece;       // the piece answered with a false succ; -1 none
    size_t requests;         // after the announcement
    int step;
    bool next_enabled;
  };
  const Case cases[] = {
      // exists wins over succ: nothing is uploaded.
      {"exists", "var exists = true; var succ = true;", -1, 0, 1, false},
      {"exists with page", "var exists = 1; var url = '" + result + "';", -1, 0, 2, false},
      // succ false at the second piece: no finish, pieces gone.
      {"refused piece", "var succ = true;", 1, 2, 1, false},
      {"refused first piece", "var succ = 'true';", 0, 1, 1, false},
      {"refused with page", "var succ = false; var url = '" + result + "';", -1, 0, 2, false},
      // No result at all: the Next button comes back.
      {"no result", "", -1, 0, 1, true},
      {"script throws", "throw", -1, 0, 1, true},
      {"follow-up does not compile", "var succ = ;", -1, 0, 1, true},
      {"succ not a boolean", "var succ = 'perhaps';", -1, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The announcement gets each case's answer. The piece named c.txt.<refused_piece> gets succ
    // false and every other piece gets true, while the finish gets the default.
    server_.SetAnswer([&c, this](const Received& got) {
      if (got.url.starts_with("md5=")) return c.md5_answer;
      if (got.url.starts_with("f=file:")) {
        bool refused = got.piece_name.ends_with("/c.txt." + std::to_string(c.refused_piece));
        return std::string(refused ? "var succ = false;" : "var succ = true;");
      }
      return server_.DefaultAnswer(got);
    });
    size_t first = server_.Requests().size();
    auto dialog = OpenDialog(PathToText(home_ / "download/c.txt"), false);
    dialog->NextBtnClick();
    ASSERT_TRUE(Settled(dialog));
    // 1500000 bytes make two pieces, so a refusal at piece 1 leaves two uploads and no finish.
    EXPECT_EQ(server_.Requests().size(), first + 1 + c.requests);
    EXPECT_EQ(dialog->Step(), c.step);
    EXPECT_EQ(dialog->NextEnabled(), c.next_enabled);
    EXPECT_FALSE(Send().SendPieces().has_value());
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"cfg.ini"});
  }
}

TEST_F(SendFlowTest, FollowUpErrorsGoToTheScriptsLog) {
  LearnSendUrl();
  server_.SetAnswer([](const Received&) { return std::string("var a = 1;\nvar succ = ;"); });
  auto dialog = OpenDialog(u"http://example.com/x", false);
  dialog->NextBtnClick();
  ASSERT_TRUE(Settled(dialog));
  std::string log = DebugLog();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      log, m,
      std::regex("SendThread:[^\r\n]+, \xe5\x9c\xa8\xe7\xac\xac 2 \xe8\xa1\x8c,\xe7\xac\xac "
                 "[0-9]+ \xe4\xb8\xaa\xe5\xad\x97\xe7\xac\xa6\r\n")))
      << log;
  // SendScriptResult still ran: the address is known, so Next is back.
  EXPECT_TRUE(dialog->NextEnabled());

  // A run-time error is logged with its message; what was set before it counts.
  server_.SetAnswer([this](const Received&) {
    return "var url = '" + server_.ResultUrl() + "'; nosuchfunction();";
  });
  auto second = OpenDialog(u"http://example.com/y", false);
  second->NextBtnClick();
  ASSERT_TRUE(Settled(second));
  EXPECT_NE(DebugLog().find("nosuchfunction"), std::string::npos) << DebugLog();
  EXPECT_EQ(second->Step(), 2);
}

// An address send has no pieces, yet a true succ still lets url show the page.
TEST_F(SendFlowTest, ATrueSuccWithoutPiecesStillShowsThePage) {
  LearnSendUrl();
  server_.SetAnswer([this](const Received&) {
    return "var succ = true; var url = '" + server_.ResultUrl() + "';";
  });
  auto dialog = OpenDialog(u"http://example.com/song.mp3", false);
  dialog->NextBtnClick();
  ASSERT_TRUE(Settled(dialog));
  EXPECT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(dialog->Step(), 2);
}

// After Close the send still runs to its end. 3000000 bytes make three pieces, so the count is
// address, md5, three pieces and finish, six in all. The closed dialog stays at step 1, shows no
// page and changes Next no more.
TEST_F(SendFlowTest, AClosedDialogChangesNothingWhilePiecesStillGoUp) {
  LearnSendUrl();
  std::string content = Content(3000000);
  home_.Write("download/d.txt", content);
  auto dialog = OpenDialog(PathToText(home_ / "download/d.txt"), false);
  dialog->NextBtnClick();
  dialog->Close();
  size_t changes = view_.next.size();
  ASSERT_TRUE(Settled(dialog));
  std::vector<std::string> urls = server_.Urls();
  ASSERT_EQ(urls.size(), 6u);
  EXPECT_EQ(urls.back(), "f=d.txt");
  EXPECT_EQ(dialog->Step(), 1);
  EXPECT_TRUE(view_.pages.empty());
  EXPECT_EQ(view_.next.size(), changes);
  EXPECT_EQ(DataFiles(), std::vector<std::string>{"cfg.ini"});

  // A dialog let go altogether is as good as closed.
  home_.Write("download/e.txt", "e");
  auto gone = OpenDialog(PathToText(home_ / "download/e.txt"), false);
  gone->NextBtnClick();
  std::weak_ptr<SendDialog> watch = gone;
  // Drops the last shared pointer to the dialog. The send still finishes and removes its pieces,
  // and the dialog is freed.
  gone.reset();
  ASSERT_TRUE(ServeUntil([&] { return server_.Urls().back() == "f=e.txt"; }, 60000));
  ASSERT_TRUE(ServeUntil([&] { return app_->ScriptManage().ScriptCount() == 0; }, 60000));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(DataFiles(), std::vector<std::string>{"cfg.ini"});
}

// A file one byte over 20971520 gives kSendTooLargeMessage and keeps Next enabled. A missing file
// gives an error naming it and disables Next. Neither sends a request or leaves a piece.
TEST_F(SendFlowTest, BadFilesAreRefusedWithoutARequest) {
  LearnSendUrl();
  home_.Write("download/big.txt", std::string(20971521, 'x'));
  auto dialog = OpenDialog(PathToText(home_ / "download/big.txt"), false);
  dialog->NextBtnClick();
  EXPECT_EQ(view_.messages, std::vector<Text>{kSendTooLargeMessage});
  EXPECT_TRUE(dialog->NextEnabled());

  auto missing = OpenDialog(PathToText(home_ / "download/missing.txt"), false);
  missing->NextBtnClick();
  ASSERT_EQ(view_.errors.size(), 1u);
  EXPECT_NE(Utf8(view_.errors[0]).find("missing.txt"), std::string::npos);
  EXPECT_FALSE(missing->NextEnabled());

  ServeUntil([] { return false; }, 300);
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(DataFiles(), std::vector<std::string>{"cfg.ini"});
}

// Only one send runs at a time. While f.txt's two pieces (2100000 bytes) are still going up, a
// click for g.txt shows kSendBusyMessage. Once f.txt has finished, a second click works.
TEST_F(SendFlowTest, ANewFileWaitsForTheOneStillGoingUp) {
  LearnSendUrl();
  home_.Write("download/f.txt", Content(2100000));
  home_.Write("download/g.txt", "g");
  auto first = OpenDialog(PathToText(home_ / "download/f.txt"), false);
  first->NextBtnClick();
  first->Close();
  // A new dialog leaves the pieces of the send still going up alone.
  auto second = OpenDialog(PathToText(home_ / "download/g.txt"), false);
  // Opening a new dialog leaves the pieces of the send still in progress in place.
  EXPECT_TRUE(std::filesystem::exists(home_ / "data/f.txt.0"));
  second->NextBtnClick();
  EXPECT_EQ(view_.messages, std::vector<Text>{kSendBusyMessage});
  ASSERT_TRUE(Settled(first));
  EXPECT_EQ(server_.Urls().back(), "f=f.txt");
  second->NextBtnClick();
  ASSERT_TRUE(Settled(second));
  EXPECT_EQ(server_.Urls().back(), "f=g.txt");
  EXPECT_EQ(second->Step(), 2);
}

// Opening a dialog deletes leftovers that match PieceMask, along with .update, and keeps other
// files. The end of the program also deletes pieces of the current send, even h.htm.N, which the
// mask misses.
TEST_F(SendFlowTest, LeftoverPiecesGoWhenADialogOpensAndWhenTheProgramEnds) {
  home_.Write("data/old.txt.0", "x");
  home_.Write("data/old.txt.12", "x");
  home_.Write("data/.update", "x");
  home_.Write("data/keep.ini", "x");
  Send().CreateDialog();
  EXPECT_EQ(DataFiles(), (std::vector<std::string>{"cfg.ini", "keep.ini"}));

  // Pieces of a file that is not .txt escape the mask, but not the program's end.
  // The first piece's upload hangs until the program has ended.
  LearnSendUrl();
  std::atomic<bool> release{false};
  // The first piece's upload blocks the server thread for up to 30 s (3000 waits of 10 ms) until
  // release, so the app ends in the middle of the send.
  server_.SetAnswer([&release](const Received& got) {
    if (got.url.starts_with("md5=")) return std::string("var succ = true;");
    for (int i = 0; i < 3000 && !release.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::string("var succ = true;");
  });
  home_.Write("download/h.htm", Content(1500000));
  auto dialog = OpenDialog(PathToText(home_ / "download/h.htm"), false);
  dialog->NextBtnClick();
  // Three requests means address, md5 and the first piece. h.htm.1 already exists, so the file was
  // cut before uploading began.
  ASSERT_TRUE(ServeUntil([&] { return server_.Requests().size() == 3; }, 60000));
  EXPECT_TRUE(std::filesystem::exists(home_ / "data/h.htm.1"));
  // The app is destroyed while the handler still holds the piece request. The release that follows
  // lets the handler return.
  app_.reset();
  release.store(true);
  EXPECT_EQ(DataFiles(), (std::vector<std::string>{"cfg.ini", "keep.ini"}));
}

// The shipped send script against the built-in send service.
class ShippedSendTest : public ShellTest {
 protected:
  // Copies the shipped do_Send.dst and do_init.dst and hands what service_.Start returns to
  // StartApp, so the scripts talk to the built-in service.
  void SetUp() override {
    const std::filesystem::path app = std::filesystem::path(LEAFCAST_TEST_DATA) / "../../app";
    std::filesystem::create_directories(home_ / "app");
    for (const char* script : {"do_Send.dst", "do_init.dst"})
      std::filesystem::copy_file(app / script, home_ / "app" / script);
    service::ServiceOptions options;
    options.app_folder = home_.path();
    StartApp(Utf8ToText(service_.Start(options)));
  }
  void TearDown() override {
    app_.reset();
    service_.Stop();
  }

  service::BuiltinService service_;
  RecordingView view_;
};

// The service stores each file under sent/, a.htm as a.txt, and the data folder ends up empty. The
// address case needs a Next click because autosend stays off.
TEST_F(ShippedSendTest, FilesAndAddressesReachTheServiceAndTheResultPageShows) {
  const struct {
    const char* name;
    size_t size;
    const char* stored_as;
  } cases[] = {
      {"novel.txt", 2500000, "novel.txt"},
      {"a.htm", 5000, "a.txt"},
      {"empty.txt", 0, "empty.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content = Content(c.size);
    home_.Write(std::string("download/") + c.name, content);
    auto dialog = app_->Send().CreateDialog();
    dialog->SetView(&view_);
    dialog->FilePath = PathToText(home_ / "download" / c.name);
    dialog->autosend = true;
    dialog->Init();
    ASSERT_TRUE(ServeUntil([&] { return dialog->Running() == 0; }, 120000));
    EXPECT_EQ(dialog->Step(), 2);
    EXPECT_NE(Utf8(dialog->ResultUrl()).find(service_.Host()), std::string::npos)
        << Utf8(dialog->ResultUrl());
    EXPECT_TRUE(home_.Read(std::string("sent/") + c.stored_as) == content)
        << home_.Read("debug.log");
    std::vector<std::string> data;
    for (const auto& entry : std::filesystem::directory_iterator(home_ / "data"))
      data.push_back(entry.path().filename().string());
    EXPECT_EQ(data, std::vector<std::string>{}) << "pieces left";
  }
  // An address goes as one request and gets its own result page.
  auto dialog = app_->Send().CreateDialog();
  dialog->FilePath = u"http://example.com/ring.mp3";
  dialog->Init();
  dialog->NextBtnClick();
  ASSERT_TRUE(ServeUntil([&] { return dialog->Running() == 0; }, 60000));
  EXPECT_EQ(dialog->Step(), 2);
}

class SendStartupTest : public ShellTest {};

// Start-up deletes the piece files and .update from data but keeps novel.txt itself.
TEST_F(SendStartupTest, StartUpDeletesPiecesOfAnEarlierRun) {
  home_.Write("data/novel.txt.0", "x");
  home_.Write("data/novel.txt.1", "x");
  home_.Write("data/.update", "x");
  home_.Write("data/novel.txt", "kept");
  StartApp();
  EXPECT_FALSE(std::filesystem::exists(home_ / "data/novel.txt.0"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "data/novel.txt.1"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "data/.update"));
  EXPECT_EQ(home_.Read("data/novel.txt"), "kept");
}

TEST(SendPiecesTest, SplitFileCutsWhatItReadAndNamesThePieces) {
  testing::TempFolder home;
  std::string content = Content(2500000);
  home.Write("download/novel.txt", content);
  SplitResult split = SplitFile(u"download/novel.txt", 0);
  ASSERT_EQ(split.pieces.size(), 3u);
  EXPECT_EQ(split.md5, Md5OfBytes(content));
  EXPECT_EQ(split.size, 2500000);
  std::string joined;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(split.pieces[i], DataPath() + u"novel.txt." + Utf8ToText(std::to_string(i)));
    joined += testing::ReadBytes(TextToPath(split.pieces[i]));
  }
  EXPECT_EQ(joined, content);
  // Another piece size.
  SplitResult small = SplitFile(u"download/novel.txt", 1000);
  EXPECT_EQ(small.pieces.size(), 3u);
  EXPECT_EQ(testing::ReadBytes(TextToPath(small.pieces[2])).size(), 2500000u - 2 * 1024000u);
  // Past the limit: nothing is cut.
  DeleteDataFiles(PieceMask());
  // The third argument is a size limit. One byte under the file size marks the file too_large and
  // cuts nothing; the earlier pieces were deleted just before so this shows.
  SplitResult big = SplitFile(u"download/novel.txt", 0, 2499999);
  EXPECT_TRUE(big.too_large);
  EXPECT_TRUE(big.pieces.empty());
  EXPECT_FALSE(std::filesystem::exists(home / "data/novel.txt.0"));
  // A missing file and a folder both throw FileError.
  EXPECT_THROW(SplitFile(u"download/none.txt", 0), FileError);
  EXPECT_THROW(SplitFile(u"download", 0), FileError);
}

// When the third piece cannot be written, the two pieces already written are removed before
// FileError leaves.
TEST(SendPiecesTest, AFailedCutLeavesNoPiece) {
  testing::TempFolder home;
  home.Write("download/n.txt", Content(3000000));
  // The third piece's name is taken by a folder, so its write fails.
  std::filesystem::create_directories(home / "data/n.txt.2");
  EXPECT_THROW(SplitFile(u"download/n.txt", 0), FileError);
  EXPECT_FALSE(std::filesystem::exists(home / "data/n.txt.0"));
  EXPECT_FALSE(std::filesystem::exists(home / "data/n.txt.1"));
}

// SendFileNameOf drops one .txt or .htm ending in any letter case. A name with no ending, or one
// that is only .txt, stays whole.
TEST(SendPiecesTest, NamesSizesAndMask) {
  testing::TempFolder home;
  const struct {
    const char16_t* path;
    const char16_t* name;
  } names[] = {
      {u"/x/novel.txt", u"novel"}, {u"/x/a.htm", u"a"},
      {u"/x/a.b.txt", u"a.b"},     {u"/x/a.txt.txt", u"a.txt"},
      {u"/x/noext", u"noext"},     {u"/x/.txt", u".txt"},
      {u"/x/A.TXT", u"A"},         {u"/x/\u5c0f\u8bf4.txt", u"\u5c0f\u8bf4"},
  };
  for (const auto& n : names) EXPECT_EQ(SendFileNameOf(n.path), n.name) << Utf8(n.path);
  EXPECT_EQ(PieceMask(), u"*.txt.*");
  home.Write("f.bin", "12345");
  // The relative and the absolute path to the same file give the same size. A missing path or a
  // folder gives -1.
  EXPECT_EQ(FindFileSize(u"f.bin"), 5);
  EXPECT_EQ(FindFileSize(PathToText(home / "f.bin")), 5);
  EXPECT_EQ(FindFileSize(u"none.bin"), -1);
  EXPECT_EQ(FindFileSize(PathToText(home.path())), -1);
  std::filesystem::create_directories(home / "data/dir.txt.0");
  home.Write("data/a.txt.0", "");
  home.Write("data/a.txt", "");
  // DeleteDataFiles removes matching files but leaves a folder that matches.
  DeleteDataFiles(PieceMask());
  EXPECT_TRUE(std::filesystem::is_directory(home / "data/dir.txt.0"));
  EXPECT_FALSE(std::filesystem::exists(home / "data/a.txt.0"));
  EXPECT_TRUE(std::filesystem::exists(home / "data/a.txt"));
}

TEST(SendRequestTest, TheFiveParameterTexts) {
  // _Url carries the form body and _sendurl the learned address, which the address request lacks.
  // file_url is URL-encoded, so a + becomes %2B.
  EXPECT_EQ(AskAddressParams(), u"_Url||ac=send&moblie=1");
  EXPECT_EQ(SendAddressParams(u"http://a/b c+d", u"http://s/1"),
            u"_Url||file_url=http%3A%2F%2Fa%2Fb%20c%2Bd||_sendurl||http://s/1");
  EXPECT_EQ(AnnounceParams(u"0123456789abcdef0123456789abcdef", u"http://s/1"),
            u"_Url||md5=0123456789abcdef0123456789abcdef||_sendurl||http://s/1");
  EXPECT_EQ(UploadPieceParams(u"/home/data/novel.txt.0", u"http://s/1"),
            u"_Url||f=file:/home/data/novel.txt.0||_sendurl||http://s/1");
  EXPECT_EQ(FinishParams(u"novel", u"http://s/1"), u"_Url||f=novel.txt||_sendurl||http://s/1");
}

TEST(SendRequestTest, ANameThatHoldsTheSeparatorStaysWhole) {
  const std::vector<std::vector<Text>> cases = {
      {u"_Url", u"f=a||b.txt", u"_sendurl", u"http://s/1"},
      {u"_Url", u"f=a|", u"_sendurl", u"|http://s/1"},
      {u"_Url", u"f=a\u001f||b", u"_sendurl", u"x"},
  };
  for (const auto& parts : cases) {
    // JoinRunParams and ParseRunParams give back unchanged parts that hold ||, a lone | at either
    // edge, or a control character.
    Text params = JoinRunParams(parts);
    VariantArray pairs = ParseRunParams(params);
    std::vector<Text> back;
    for (const Variant& v : pairs) back.push_back(VariantToText(v));
    EXPECT_EQ(back, parts) << Utf8(params);
  }
}

}  // namespace
}  // namespace leafcast
