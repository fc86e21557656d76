#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "e2e/leafcast_process.h"
#include "support/file_contents.h"
#include "text/content_extraction.h"
#include "text/html_to_text.h"

namespace leafcast {
namespace {

using testing::ReadBytes;

// The script functions hand their arguments, defaults included, to the
// routines; the script's lines must equal the routines' own results.
TEST(TextBuiltins, Html2TxtAndAnalyzeContentMatchTheirRoutines) {
  const auto script = std::filesystem::path(LEAFCAST_TEST_DATA) / "text_builtins" / "convert.dst";
  // The page is the first statement's string concatenation; rebuild it here.
  std::string source = ReadBytes(script);
  std::string page;
  std::regex piece("'([^']*)'");
  size_t page_end = source.find("';") + 1;
  for (std::sregex_iterator it(source.begin(), source.begin() + page_end, piece), end; it != end;
       ++it) {
    page += (*it)[1].str();
  }
  Text html = Utf8ToText(page);
  Text extracted = AnalyzeContent(html, u"http://h/a/b.html", -1);
  ASSERT_NE(extracted.find(u"[img=pic/1.png]http://h/a/pic/1.png[/img]"), Text::npos);
  std::string expected = TextToUtf8(HtmlToText(html)) + "\n" + TextToUtf8(HtmlToText(html, 2)) +
                         "\n" + TextToUtf8(extracted) + "\n" +
                         TextToUtf8(HtmlToText(extracted, 1)) + "\n";

  e2e::RunResult run = e2e::RunLeafcast({"script", script.string()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace leafcast
