// The loopback novel site of the site-script benchmark: a GBK chapter index
// of 300 entries and 300 GBK chapter pages, generated once at start. Prints
// its port, then serves until its standard input closes.
//   site_server [CHAPTERS]

#include <httplib.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "text/code_page.h"

namespace {

const char* kHead =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
    "<title>%TITLE%</title><script>var ad = 1;</script>"
    "<style>body { color: #333; }</style></head><body>";

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

std::string Gbk(const std::string& utf8) {
  return leafcast::Encode(leafcast::Utf8ToText(utf8), leafcast::kCodePageGbk);
}

std::string IndexPage(int chapters) {
  std::string page = Replace(kHead, "%TITLE%", "测试书名 最新章节") + "<div class=\"list\"><ul>";
  for (int i = 1; i <= chapters; ++i) {
    const std::string n = std::to_string(i);
    page += "<li><a href=\"/chapter/" + n + ".html\">第" + n + "章 风起云涌</a></li>\n";
  }
  return Gbk(page + "</ul></div></body></html>");
}

std::string ChapterPage(int number) {
  const std::string n = std::to_string(number);
  std::string page =
      Replace(kHead, "%TITLE%", "第" + n + "章 风起云涌_测试书名") +
      "<div class=\"nav\"><a href=\"/\">首页</a> &gt; <a href=\"/index.html\">目录</a>"
      "</div><h1>第" +
      n + "章 风起云涌</h1><div id=\"content\">";
  for (int p = 0; p < 60; ++p) {
    page += "&nbsp;&nbsp;&nbsp;&nbsp;第" + std::to_string(p + 1) +
            "段：天色渐晚，山间的雾气慢慢升起，他站在崖边看着远处的灯火，"
            "心中想起了许多往事。&quot;走吧。&quot;她轻声说道，转身走进了夜色之中。"
            "<br /><br />\n";
  }
  page +=
      "</div><div class=\"footer\">本站所有小说为转载作品 &copy; 2026</div>"
      "<script>stat();</script></body></html>";
  return Gbk(page);
}

}  // namespace

int main(int argc, char** argv) {
  const int chapters = argc > 1 ? std::stoi(argv[1]) : 300;
  const std::string index = IndexPage(chapters);
  std::vector<std::string> pages;
  for (int i = 1; i <= chapters; ++i) pages.push_back(ChapterPage(i));

  httplib::Server server;
  // Headers and body go out as separate writes; without this, Nagle and the
  // client's delayed ACK add some 40 ms to every page.
  server.set_tcp_nodelay(true);
  server.Get("/index.html", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(index, "text/html");
  });
  server.Get(R"(/chapter/(\d+)\.html)", [&](const httplib::Request& req, httplib::Response& res) {
    const int n = std::stoi(req.matches[1]);
    if (n < 1 || n > chapters) {
      res.status = 404;
      return;
    }
    res.set_content(pages[n - 1], "text/html");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  std::cout << port << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  server.stop();
  serving.join();
  return 0;
}
