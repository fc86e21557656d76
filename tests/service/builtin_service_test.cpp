/*
 * Checks BuiltinService: the search and log page address builders, the pages and embedded files
 * served on loopback, the not-found page, the site list built from the app folder, falling back to
 * another port, stopping, and a burst of concurrent requests. ServiceTest supplies a started
 * service_, its host_, the home_ folder and a Get helper. The tests that need their own service
 * start one on a TempFolder.
 */
#include "service/builtin_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "service/embedded_assets.h"
#include "service_fixture.h"

namespace leafcast::testing {
namespace {

using service::BuiltinService;

// The version and mod are inserted exactly as given, with no percent-encoding, so the space and
// the Chinese text stay as they are.
TEST(BuiltinServicePageUrl, PutsVersionAndModInAsTheyAre) {
  EXPECT_EQ(BuiltinService::SearchPageUrl("127.0.0.1:8123", "1.0.0.0", "abc"),
            "http://127.0.0.1:8123/quillbay/?ac=search&_v=1.0.0.0&mod=abc");
  EXPECT_EQ(BuiltinService::LogPageUrl("h:1", "0.1.0.0", "小说 x"),
            "http://h:1/quillbay/?ac=log&_v=0.1.0.0&mod=小说 x");
}

TEST_F(ServiceTest, ListensOnLoopbackAndServesBothPagesAtTheirAddresses) {
  EXPECT_EQ(host_, "127.0.0.1:" + std::to_string(service_.Port()));
  // Each page is told apart by the script file its HTML refers to.
  struct Case {
    std::string url;
    std::string marker;
  };
  const Case cases[] = {
      {BuiltinService::SearchPageUrl(host_, "0.1.0.0", ""), "static/search.js"},
      {BuiltinService::LogPageUrl(host_, "0.1.0.0", "abc"), "static/log.js"},
  };
  for (const Case& c : cases) {
    // Cutting at "/quillbay/" drops the scheme and host, because Get takes a path on the fixture's
    // service.
    const std::string path = c.url.substr(c.url.find("/quillbay/"));
    auto res = Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(res->body.find(c.marker), std::string::npos) << path;
  }
  auto search = Get("/quillbay/?ac=search");
  ASSERT_TRUE(search);
  // The window takes the search page's title as its caption only when it
  // holds this word and no address.
  EXPECT_NE(search->body.find("<title>Leafcast - tarvel</title>"), std::string::npos);
}

TEST_F(ServiceTest, ServesEveryEmbeddedFileWithItsTypeAndNothingOutside) {
  for (const auto& asset : service::EmbeddedAssets()) {
    auto res = Get("/quillbay/static/" + std::string(asset.name));
    ASSERT_TRUE(res) << asset.name;
    EXPECT_EQ(res->status, 200) << asset.name;
    EXPECT_EQ(res->body, asset.bytes) << asset.name;
    EXPECT_EQ(res->get_header_value("Content-Type"), service::AssetContentType(asset.name));
    // No page reaches for anything outside the program.
    EXPECT_EQ(res->body.find("https://"), std::string::npos) << asset.name;
    EXPECT_EQ(res->body.find("src=\"http"), std::string::npos) << asset.name;
  }
  // The lower bound keeps an empty asset list from passing the loop above without checking
  // anything.
  EXPECT_GE(service::EmbeddedAssets().size(), 7u);
}

// The encoded "..%2F" case and ac=sent with an unknown name must also give 404 and must not reach
// a file.
TEST_F(ServiceTest, UnknownActionsAndAddressesGetTheNotFoundPage) {
  const std::string cases[] = {"/quillbay/?ac=nosuch",
                               "/quillbay/",
                               "/quillbay/static/x.js",
                               "/nothing/here",
                               "/quillbay/static/..%2Fsearch.html",
                               "/quillbay/?ac=sent&name=none.txt"};
  for (const std::string& path : cases) {
    auto res = Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_NE(res->body.find("404"), std::string::npos) << path;
    EXPECT_NE(res->body.find("Not found"), std::string::npos) << path;
  }
  // The unknown action is echoed in the page, but HTML-escaped, so no script tag appears.
  auto res = Get("/quillbay/?ac=%3Cscript%3E");
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("ac=&lt;script&gt;"), std::string::npos);
  EXPECT_EQ(res->body.find("<script>"), std::string::npos);
}

// Only do_*.dst files become sites. do_init is left out, and so is do_Send despite its capital S.
// down_demo.dst and notes.txt are ignored. The caption comes from a "// caption:" line, or else is
// the name. The JSON comparison also fixes the order of the entries.
TEST_F(ServiceTest, SiteListHasTheDoScriptsButTheInitialAndSendScripts) {
  home_.Write("app/do_init.dst", "var a = 1;");
  home_.Write("app/do_Send.dst", "// caption: send");
  home_.Write("app/do_search.dst", "// Demo site search\n// caption: 叶子书屋（演示）\nlg(1);");
  home_.Write("app/do_other.dst", "lg(2);");
  home_.Write("app/down_demo.dst", "lg(3);");
  home_.Write("app/notes.txt", "x");
  auto res = Get("/quillbay/?ac=sites");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const auto sites = nlohmann::json::parse(res->body);
  const auto expected = nlohmann::json::parse(
      R"([{"name":"other","caption":"other"},{"name":"search","caption":"叶子书屋（演示）"}])");
  EXPECT_EQ(sites, expected);
}

TEST(BuiltinService, TakesAnotherPortWhenTheWantedOneIsInUse) {
  TempFolder home;
  BuiltinService first;
  BuiltinService second;
  service::ServiceOptions options;
  options.app_folder = home.path();
  first.Start(options);
  options.port = first.Port();
  const std::string host = second.Start(options);
  EXPECT_NE(second.Port(), first.Port());
  EXPECT_EQ(host, "127.0.0.1:" + std::to_string(second.Port()));
  httplib::Client client("127.0.0.1", second.Port());
  auto res = client.Get("/quillbay/?ac=log");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

// A second Stop is harmless, and afterwards the port no longer accepts connections. Starting the
// same object again throws std::runtime_error.
TEST(BuiltinService, StopEndsServingAndCanBeRepeated) {
  TempFolder home;
  BuiltinService service;
  service::ServiceOptions options;
  options.app_folder = home.path();
  service.Start(options);
  const int port = service.Port();
  EXPECT_TRUE(service.IsRunning());
  service.Stop();
  service.Stop();
  EXPECT_FALSE(service.IsRunning());
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  EXPECT_FALSE(client.Get("/"));
  EXPECT_THROW(service.Start(options), std::runtime_error);
}

// A thousand requests at once from many connections: every one is answered
// by the fixed set of service threads.
TEST_F(ServiceTest, KeepsServingAThousandConcurrentRequests) {
  // 40 clients each send 25 requests, 1000 in all. Each request uses a new connection.
  constexpr int kClients = 40;
  constexpr int kPerClient = 25;
  std::atomic<int> ok{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      for (int i = 0; i < kPerClient; ++i) {
        httplib::Client client("127.0.0.1", service_.Port());
        client.set_read_timeout(60);
        client.set_connection_timeout(60);
        // The parity of i + c alternates between a demo chapter and the search page. For example,
        // client 0 fetches the search page on its first request.
        const std::string path = (i + c) % 2 ? "/demo/book/1/2.html" : "/quillbay/?ac=search";
        auto res = client.Get(path.c_str());
        if (res && res->status == 200) ++ok;
      }
    });
  }
  for (auto& t : clients) t.join();
  // Every one of the 1000 requests must get a 200 within the 60-second timeouts, and the service
  // must still answer afterwards.
  EXPECT_EQ(ok.load(), kClients * kPerClient);
  auto res = Get("/quillbay/?ac=log");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

}  // namespace
}  // namespace leafcast::testing
