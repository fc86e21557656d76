/*
 * Drives the built-in service's send feature over HTTP in the same steps the shipped send script
 * uses. A GET with ac=send hands out a per-send address. An md5 query on that address announces
 * the whole file, and multipart posts then carry numbered pieces. A form post with the final name
 * joins the pieces into home/sent and answers with a result page link. SendTest keeps the address
 * for its helper steps, so each test announces before sending pieces or finishing, while a second
 * fixture turns on LAN sharing on loopback to check token links, their QR code and what the LAN
 * listener refuses.
 */
#include "service/send_service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "service/qr_svg.h"
#include "service_fixture.h"
#include "text/file_bytes.h"
#include "text/md5.h"

namespace leafcast::testing {
namespace {

using nlohmann::json;

// Hashes the raw bytes and turns the result into UTF-8, so it can go into a query or be compared
// with JSON fields and page text.
std::string Md5(const std::string& bytes) { return TextToUtf8(Md5OfBytes(bytes)); }

// Deterministic lowercase filler where byte i is 'a' + (i * 7 + seed) mod 26, so seed 1 starts
// 'b', 'i', 'p'. Different seeds give different bytes of the same length, which the tests use to
// get contents with different MD5s.
std::string Pattern(size_t size, int seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
  return s;
}

// The send steps as the shipped send script makes them.
class SendTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    auto res = Get("/quillbay/?ac=send&moblie=1");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    suburl_ = json::parse(res->body).at("suburl");
    const std::string prefix = "http://" + host_;
    ASSERT_EQ(suburl_.substr(0, prefix.size()), prefix);
    path_ = suburl_.substr(prefix.size());
  }

  json Step(const std::string& query) const {
    auto res = Get(path_ + "?" + query);
    EXPECT_TRUE(res);
    // Without a response a null json comes back, so the test fails through its expectations
    // instead of parsing an empty body.
    if (!res) return json();
    EXPECT_EQ(res->status, 200);
    return json::parse(res->body);
  }

  // Announces the whole file by its MD5; pieces and the finish are refused before this step.
  json Announce(const std::string& content) const { return Step("md5=" + Md5(content)); }

  json Piece(const std::string& name, const std::string& bytes) const {
    // The filename carries the piece index after its last dot, as in novel.txt.0, and the bytes go
    // in field f.
    httplib::MultipartFormDataItems items = {{"f", bytes, name, "application/octet-stream"}};
    auto res = Client()->Post(path_.c_str(), items);
    EXPECT_TRUE(res);
    if (!res) return json();
    return json::parse(res->body);
  }

  json Finish(const std::string& encoded_name) const {
    // The name must already be percent-encoded; it is put into the form body exactly as given.
    auto res = Client()->Post(path_.c_str(), "f=" + encoded_name + "&",
                              "application/x-www-form-urlencoded");
    EXPECT_TRUE(res);
    if (!res) return json();
    return json::parse(res->body);
  }

  std::string ReadSent(const std::string& name) const {
    return ReadFileBytes(home_ / "sent" / name);
  }

  std::string suburl_;
  std::string path_;
};

TEST_F(SendTest, AFileGoesUpInPiecesAndComesBackFromItsResultPage) {
  const std::string content = Pattern(2'500'000, 1);
  EXPECT_EQ(Announce(content), json::parse(R"({"succ":true})"));
  const size_t piece = service::SendService::kMaxPieceBytes;
  // Cuts the content into consecutive pieces numbered from 0; substr clamps at the end, so the
  // last piece holds only the remainder.
  for (size_t i = 0; i * piece < content.size(); ++i) {
    EXPECT_EQ(Piece("novel.txt." + std::to_string(i), content.substr(i * piece, piece)),
              json::parse(R"({"succ":true})"));
  }
  // "青山夜话.txt", percent-encoded in UTF-8 as the script sends it.
  const json done = Finish("%E9%9D%92%E5%B1%B1%E5%A4%9C%E8%AF%9D.txt");
  EXPECT_FALSE(done.contains("succ"));  // a succ here would start another finish
  ASSERT_TRUE(done.contains("url"));
  EXPECT_EQ(ReadSent("青山夜话.txt"), content);

  // The url is absolute with the service host, so only the part from /quillbay/ on is fetched
  // through the loopback client.
  const std::string url = done["url"];
  auto page = Get(url.substr(url.find("/quillbay/")));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("青山夜话.txt"), std::string::npos);
  // Besides the name, the page shows the size in bytes and the MD5 of the stored file.
  EXPECT_NE(page->body.find("2500000"), std::string::npos);
  EXPECT_NE(page->body.find(Md5(content)), std::string::npos);
  // The download link uses the percent-encoded UTF-8 name under /quillbay/sent/, and fetching it
  // returns the exact bytes.
  const std::string link = "/quillbay/sent/%E9%9D%92%E5%B1%B1%E5%A4%9C%E8%AF%9D.txt";
  EXPECT_NE(page->body.find("href=\"" + link + "\""), std::string::npos);
  auto file = Get(link);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  EXPECT_EQ(file->body, content);
}

TEST_F(SendTest, AFileTheServiceHasIsNotUploadedAgain) {
  // The stored file has the same bytes under another name, so the service recognises the content
  // by its MD5 alone.
  home_.Write("sent/old.txt", "already here");
  const json answer = Announce("already here");
  EXPECT_EQ(answer["exists"], true);
  EXPECT_FALSE(answer.contains("succ"));
  // The answer points at the existing file's result page instead of accepting new pieces.
  EXPECT_EQ(answer["url"], "http://" + host_ + "/quillbay/?ac=sent&name=old.txt");
}

TEST_F(SendTest, RepeatedAndOutOfOrderPiecesStillMakeTheFile) {
  const std::string a = Pattern(1'048'576, 2), b = Pattern(1'048'576, 3), c = Pattern(10, 4);
  ASSERT_EQ(Announce(a + b + c)["succ"], true);
  // Pieces arrive out of order, and piece 0 first comes with short wrong bytes. A later piece with
  // the same index replaces the earlier one and a repeat does no harm. The finish then joins the
  // pieces by index.
  EXPECT_EQ(Piece("x.txt.2", c)["succ"], true);
  EXPECT_EQ(Piece("x.txt.0", Pattern(5, 9))["succ"], true);  // replaced below
  EXPECT_EQ(Piece("x.txt.1", b)["succ"], true);
  EXPECT_EQ(Piece("x.txt.0", a)["succ"], true);
  EXPECT_EQ(Piece("x.txt.1", b)["succ"], true);
  ASSERT_TRUE(Finish("x.txt").contains("url"));
  EXPECT_EQ(ReadSent("x.txt"), a + b + c);
}

TEST_F(SendTest, AnEmptyFileNeedsNoPiece) {
  // An empty announcement needs no piece: the finish alone creates a zero-byte file.
  ASSERT_EQ(Announce("")["succ"], true);
  ASSERT_TRUE(Finish("empty.txt").contains("url"));
  EXPECT_TRUE(std::filesystem::exists(home_ / "sent" / "empty.txt"));
  EXPECT_EQ(ReadSent("empty.txt"), "");
}

TEST_F(SendTest, IncompleteOrWrongPiecesNeverBecomeAStoredFile) {
  const std::string content = Pattern(1'500'000, 5);
  ASSERT_EQ(Announce(content)["succ"], true);
  // Only piece 1 arrives, so the finish names piece 0 as missing.
  EXPECT_EQ(Piece("y.txt.1", content.substr(1'048'576))["succ"], true);
  json missing = Finish("y.txt");
  EXPECT_EQ(missing["succ"], false);
  EXPECT_EQ(missing["error"], "piece 0 is missing");
  // Piece 0 now has the right length but other bytes, so the joined file misses the announced MD5
  // and nothing is stored.
  EXPECT_EQ(Piece("y.txt.0", Pattern(1'048'576, 6))["succ"], true);
  json wrong = Finish("y.txt");
  EXPECT_EQ(wrong["succ"], false);
  EXPECT_FALSE(wrong.contains("url"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "sent" / "y.txt"));
}

// An upload whose connection drops before the body is complete leaves no
// piece, with or without the piece's MD5 beside it, and the finish says the
// file does not add up instead of storing less than was announced.
TEST_F(SendTest, ACutOffUploadStoresNothing) {
  // Runs once with a separate md5 form field before the piece and once without, each round with
  // its own content.
  for (bool with_md5 : {true, false}) {
    const std::string content = Pattern(100'000, with_md5 ? 7 : 8);
    ASSERT_EQ(Announce(content)["succ"], true);
    const std::string boundary = "----cut";
    const std::string md5_field =
        with_md5 ? "--" + boundary + "\r\nContent-Disposition: form-data; name=\"md5\"\r\n\r\n" +
                       Md5(content) + "\r\n"
                 : std::string();
    // The multipart body is built by hand so it can be cut; its filename z.txt.0 makes it piece 0.
    const std::string head = md5_field + "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"z.txt.0\""
                             "\r\nContent-Type: application/octet-stream\r\n\r\n";
    const std::string body = head + content + "\r\n--" + boundary + "--\r\n";
    // Content-Length declares the whole body, but only the first half is written before the socket
    // closes, so the service sees a body that ends early.
    const std::string request = "POST " + path_ + " HTTP/1.1\r\nHost: " + host_ +
                                "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                                "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body.substr(0, body.size() / 2);
    // A raw socket lets the request stop halfway through its declared body.
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(service_.Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test process.
    ASSERT_EQ(::send(sock, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    ::close(sock);

    const json cut = Finish("z.txt");
    EXPECT_EQ(cut["succ"], false);
    EXPECT_EQ(cut["error"], "the pieces do not add up to the announced file");
    EXPECT_FALSE(std::filesystem::exists(home_ / "sent" / "z.txt"));
    // A complete upload of piece 0 after the cut one still succeeds, so a retry is not blocked.
    EXPECT_EQ(Piece("z.txt.0", content)["succ"], true);
    EXPECT_TRUE(Finish("z.txt").contains("url"));
    EXPECT_EQ(ReadSent("z.txt"), content);
    // Removed so the next round starts without a stored z.txt.
    std::filesystem::remove(home_ / "sent" / "z.txt");
  }
}

TEST_F(SendTest, APieceThatDoesNotMatchItsMd5IsRefused) {
  ASSERT_EQ(Announce("abc")["succ"], true);
  // The md5 field goes before the piece and holds the MD5 of other bytes, so the piece is refused
  // as damaged.
  httplib::MultipartFormDataItems items = {{"md5", Md5("abd"), "", ""},
                                           {"f", "abc", "p.txt.0", "application/octet-stream"}};
  auto res = Client()->Post(path_.c_str(), items);
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body)["error"], "piece 0 arrived damaged");
  items[0].content = Md5("abc").substr(0, 28);  // a head is not the tail md5file gives
  res = Client()->Post(path_.c_str(), items);
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body)["succ"], false);
  // Both the full 32-character MD5 and its last 28 characters are accepted for the same piece.
  for (const std::string& md5 : {Md5("abc"), Md5("abc").substr(4)}) {
    items[0].content = md5;
    res = Client()->Post(path_.c_str(), items);
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body)["succ"], true) << md5;
  }
  EXPECT_TRUE(Finish("p.txt").contains("url"));
}

TEST_F(SendTest, NamesThatLeaveTheSentFolderAreRefused) {
  home_.Write("secret.txt", "secret");
  ASSERT_EQ(Announce("x")["succ"], true);
  ASSERT_EQ(Piece("a.txt.0", "x")["succ"], true);
  // Refused names: a parent step, an encoded slash or backslash, an absolute path, a leading dot,
  // an empty name and a control character.
  const std::string names[] = {"..%2Fescape.txt", "..",        "a%2Fb.txt", "%2Fetc%2Fx",
                               ".hidden",         "a%5Cb.txt", "",          "bad%01name"};
  for (const std::string& name : names) {
    const json answer = Finish(name);
    EXPECT_EQ(answer["succ"], false) << name;
    EXPECT_EQ(answer["error"], "refused file name") << name;
  }
  EXPECT_FALSE(std::filesystem::exists(home_ / "escape.txt"));
  // The same escape is tried through the download path, encoded and plain, and through the result
  // page; each must give 404.
  const std::string fetches[] = {"/quillbay/sent/..%2Fsecret.txt", "/quillbay/sent/../secret.txt",
                                 "/quillbay/?ac=sent&name=..%2Fsecret.txt"};
  for (const std::string& path : fetches) {
    auto res = Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("secret\n"), std::string::npos);
  }
}

TEST_F(SendTest, StepsOfAnUnknownAddressOrWithoutAnnouncementAreRefused) {
  auto res = Get("/quillbay/send/0123456789abcdef0123456789abcdef?md5=" + Md5("x"));
  ASSERT_TRUE(res);
  EXPECT_EQ(json::parse(res->body)["error"], "unknown send address");
  // Before an announcement, pieces and finishes both fail with the same error.
  EXPECT_EQ(Piece("a.txt.0", "x")["error"], "no file announced");
  EXPECT_EQ(Finish("a.txt")["error"], "no file announced");
  // An md5 value that is not a hash, and a query with no known step, both fail.
  EXPECT_EQ(Step("md5=xyz")["succ"], false);
  EXPECT_EQ(Step("nothing=1")["succ"], false);
  ASSERT_EQ(Announce("x")["succ"], true);
  // A piece name without a numeric suffix is refused, and so is a piece one byte over 1,048,576.
  EXPECT_EQ(Piece("nonumber", "x")["succ"], false);
  EXPECT_EQ(Piece("a.txt.0", std::string(1'048'577, 'x'))["succ"], false);
}

TEST_F(SendTest, AnAddressIsShownOnItsResultPage) {
  // The dialog encodes the address in GBK: "书" is %CA%E9.
  const json answer = Step("file_url=http%3A%2F%2Fexample.com%2F%CA%E9.txt");
  // A sent address completes in a single step: the answer has a url and no succ.
  EXPECT_FALSE(answer.contains("succ"));
  const std::string url = answer.at("url");
  auto page = Get(url.substr(url.find("/quillbay/")));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // The result page links to the address decoded from GBK and written as UTF-8.
  EXPECT_NE(page->body.find("href=\"http://example.com/书.txt\""), std::string::npos);
  // A javascript: address is refused.
  EXPECT_EQ(Step("file_url=javascript%3Aalert(1)")["succ"], false);
}

}  // namespace
}  // namespace leafcast::testing

namespace leafcast::testing {
namespace {

// Sharing over the local network, with the LAN listener on loopback here.
class LanSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service::ServiceOptions options;
    options.app_folder = home_.path();
    options.lan_sharing = true;
    // The LAN listener is bound to loopback so the test can reach it; its host:port is read back
    // through LanHost.
    options.lan_address = "127.0.0.1";
    service_.Start(options);
  }

  TempFolder home_;
  service::BuiltinService service_;
};

TEST_F(LanSendTest, TheResultPageShowsATokenLinkAndItsQrCodeAndTheLanServesOnlyThat) {
  ASSERT_FALSE(service_.LanHost().empty()) << service_.LanError();
  EXPECT_NE(service_.LanHost(), service_.Host());
  home_.Write("sent/book.txt", "the book");
  httplib::Client local("127.0.0.1", service_.Port());
  auto page = local.Get("/quillbay/?ac=sent&name=book.txt");
  ASSERT_TRUE(page);
  const std::string prefix = "href=\"http://" + service_.LanHost() + "/s/";
  const size_t at = page->body.find(prefix);
  ASSERT_NE(at, std::string::npos) << page->body;
  const std::string token = page->body.substr(at + prefix.size(), 32);
  EXPECT_NE(page->body.find("<svg"), std::string::npos);
  // The same file keeps its token.
  EXPECT_NE(local.Get("/quillbay/?ac=sent&name=book.txt")->body.find(token), std::string::npos);

  // LanHost is host:port, and the number after the colon is the LAN listener's port.
  const int lan_port = std::stoi(service_.LanHost().substr(service_.LanHost().find(':') + 1));
  httplib::Client lan("127.0.0.1", lan_port);
  auto file = lan.Get(("/s/" + token).c_str());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  EXPECT_EQ(file->body, "the book");
  // The LAN listener serves only issued /s/ tokens. An unknown token, the main service's pages and
  // downloads, a path past the token and the root all give 404.
  const std::string refused[] = {"/s/0123456789abcdef0123456789abcdef",
                                 "/quillbay/?ac=search",
                                 "/quillbay/sent/book.txt",
                                 "/demo/",
                                 "/s/" + token + "/../book.txt",
                                 "/"};
  for (const std::string& path : refused) {
    auto res = lan.Get(path.c_str());
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("the book"), std::string::npos) << path;
  }
}

// In the plain fixture LAN sharing is off, so the result page has neither the QR SVG nor a /s/
// link.
TEST_F(SendTest, WithoutLanSharingTheResultPageHasNoLanLink) {
  home_.Write("sent/book.txt", "x");
  auto page = Get("/quillbay/?ac=sent&name=book.txt");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body.find("<svg"), std::string::npos);
  EXPECT_EQ(page->body.find("/s/"), std::string::npos);
  EXPECT_TRUE(service_.LanHost().empty());
}

TEST(QrSvg, DrawsTheCodeOfALinkAndNothingForTooMuchText) {
  const std::string svg = service::QrSvg("http://192.168.1.20:40000/s/0123456789abcdef");
  // The output starts with <svg and holds a filled path. It is the same for the same text and
  // changes when one character changes; 10,000 characters are too many for a code and give an
  // empty string.
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("<path fill=\"#000\" d=\"M"), std::string::npos);
  EXPECT_EQ(svg, service::QrSvg("http://192.168.1.20:40000/s/0123456789abcdef"));
  EXPECT_NE(svg, service::QrSvg("http://192.168.1.20:40000/s/0123456789abcdee"));
  EXPECT_EQ(service::QrSvg(std::string(10'000, 'x')), "");
}

}  // namespace
}  // namespace leafcast::testing
