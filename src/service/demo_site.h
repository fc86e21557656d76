#pragma once

// The demo novel site of the built-in service: a few books with a search
// page, an index page per book and one page per chapter, wrapped in the
// navigation, advertising and scripts real novel sites put around the text.
// Some books are served in UTF-8, others in GBK. Everything is generated
// from fixed seeds, so the same book always has the same text and tests can
// compare a downloaded file with the book it came from.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace leafcast::service {

struct DemoChapter {
  std::string title;                    // UTF-8
  std::vector<std::string> paragraphs;  // UTF-8, no markup
};

struct DemoBook {
  int id = 0;
  std::string title;   // UTF-8
  std::string author;  // UTF-8
  std::string intro;   // UTF-8
  bool gbk = false;    // served in GBK instead of UTF-8
  std::vector<DemoChapter> chapters;
};

// A served page: the body bytes in the page's encoding and its content type.
struct DemoPage {
  std::string body;
  std::string content_type;
};

// The line an advertising block inside each chapter's text reads; site
// scripts remove it, so it is not part of the book.
extern const std::string_view kDemoContentAd;

const std::vector<DemoBook>& DemoBooks();
const DemoBook* FindDemoBook(int id);

// Books whose title, author or intro contains `query` (UTF-8; ASCII letters
// without regard to case); an empty query finds every book.
std::vector<const DemoBook*> SearchDemoBooks(std::string_view query);

// The site's pages under "/demo/", by path after that prefix ("", "search",
// "book/2/", "book/2/3.html"); `query` is the decoded q parameter of a search.
// Nothing for a path the site does not have.
std::optional<DemoPage> RenderDemoPage(std::string_view path, std::string_view query);

// The book as the shipped download script saves it: the title, the author
// line, then each chapter's title followed by its paragraphs, one per line.
std::vector<std::string> DemoBookLines(const DemoBook& book);

}  // namespace leafcast::service
