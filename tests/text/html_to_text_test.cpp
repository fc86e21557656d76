#include "text/html_to_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/html_document_text.h"
#include "text/html_entities.h"

namespace leafcast {
namespace {

TEST(HtmlEntities, NamedEntitiesFollowTheTableOrder) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"a&nbsp;b&NBSP;c", "a b c"},
      {"&amp;&lt;&gt;&quot;&acute;", "&<>\"'"},
      {"&amp;amp;", ";"},        // doubly escaped: "&amp;" after the first row
      {"&amp;lt;", "<"},         // the first row makes a new entity for a later row
      {"&amp;nbsp;", "&nbsp;"},  // ... but not for an earlier one
      {"&quot&amp;amp;", "\""},  // the later "&amp;" row completes a quote entity
      {"&reg;&times;&divide;&rdquo;&ldquo;&lsquo;&rsquo;&hellip;&mdash;", "®×÷”“‘’…—"},
      {"&copy; &#38; &", "&copy; &#38; &"},
  };
  for (const Row& row : rows) {
    Text text = T(row.in);
    DecodeNamedEntities(text);
    EXPECT_EQ(TextToUtf8(text), row.out) << row.in;
    std::string bytes = row.in;
    DecodeNamedEntities(bytes);
    EXPECT_EQ(bytes, row.out) << row.in;
  }
}

// Row by row, as the table is written: each row replaces every occurrence of
// its name in any letter case, left to right.
std::string NamedEntitiesRowByRow(std::string s) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"&nbsp;", " "},  {"&amp;", "&"},    {"&lt;", "<"},     {"&gt;", ">"},
      {"&amp;", ";"},   {"&quot;", "\""},  {"&acute;", "'"},  {"&reg;", "®"},
      {"&times;", "×"}, {"&divide;", "÷"}, {"&rdquo;", "”"},  {"&ldquo;", "“"},
      {"&lsquo;", "‘"}, {"&rsquo;", "’"},  {"&hellip;", "…"}, {"&mdash;", "—"}};
  for (const auto& [name, value] : rows) {
    std::string lower = s;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    std::string out;
    size_t copied = 0;
    for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, copied)) {
      out.append(s, copied, at - copied).append(value);
      copied = at + name.size();
    }
    s = out.append(s, copied);
  }
  return s;
}

// Random texts dense in names, halves of names, "&" and ";", where values of
// one row complete the names of later ones.
TEST(HtmlEntities, NamedEntitiesAsRowByRowOnRandomTexts) {
  const std::vector<std::string> pieces = {"&",    ";",     "amp",   "AMP;",  "nbsp",    "lt;",
                                           "quot", "&amp;", "&quot", "&Amp;", "&nbsp;",  "&mdash;",
                                           "&gt;", "x",     " ",     "中",    "&ldquo;", "acute;"};
  std::mt19937 random(19);
  for (int round = 0; round < 3000; ++round) {
    std::string in;
    const int n = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) in += pieces[random() % pieces.size()];
    const std::string expected = NamedEntitiesRowByRow(in);
    std::string bytes = in;
    DecodeNamedEntities(bytes);
    ASSERT_EQ(bytes, expected) << in;
    Text text = T(in);
    DecodeNamedEntities(text);
    ASSERT_EQ(TextToUtf8(text), expected) << in;
  }
}

TEST(HtmlEntities, DecimalReferences) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"&#20320;&#22909;", "你好"},
      {"&#65BC", "AC"},
      {"&#x41;", "&#x41;"},
      {"a&#", "a&#"},
      {"&#a", "&#a"},
      {"&#12345678;", "\xED\x9A\x87;"},
      {"&#65", "A"},
      {"&#&#66;", "&#B"},
      {"no refs", "no refs"},
  };
  std::string out = "stale";
  for (const Row& row : rows) {
    EXPECT_EQ(TextToUtf8(DecodeNumericEntities(T(row.in))), row.out) << row.in;
    DecodeNumericEntities(std::string_view(row.in), out);
    EXPECT_EQ(out, row.out) << row.in;
  }
  // Values wrap to one UTF-16 unit; a pair of references makes a surrogate pair.
  EXPECT_EQ(DecodeNumericEntities(u"&#65601;"), Text(u"A"));
  EXPECT_EQ(TextToUtf8(DecodeNumericEntities(u"&#55357;&#56832;")), "\xF0\x9F\x98\x80");
  EXPECT_TRUE(IsDigits(u""));
  EXPECT_TRUE(IsDigits(u"0123456789"));
  EXPECT_FALSE(IsDigits(u"12a"));
  EXPECT_FALSE(IsDigits(u"\uFF11"));  // a full-width digit is not a decimal digit here
}

// The UTF-8 form gives what the UTF-16 form gives, encoded: references to
// halves of surrogate pairs, references ending inside a character beyond the
// basic plane, and everything around them.
TEST(HtmlEntities, DecimalReferencesOnUtf8AsOnUtf16) {
  const std::vector<std::string> pieces = {"&#",
                                           "&#55357;",
                                           "&#56832;",
                                           "&#55357",
                                           "&#56832",
                                           "&#65;",
                                           "&#9",
                                           "&#1234567",
                                           "&#12345678",
                                           "&#65601;",
                                           "\xF0\x9F\x98\x80",
                                           "\xE4\xBD\xA0",
                                           "\xC3\xA9",
                                           "a",
                                           ";",
                                           "&",
                                           "#",
                                           "1",
                                           "x"};
  std::mt19937 rng(5);
  std::string out;
  for (int i = 0; i < 20000; ++i) {
    std::string in;
    for (int n = rng() % 10; n > 0; --n) in += pieces[rng() % pieces.size()];
    DecodeNumericEntities(std::string_view(in), out);
    ASSERT_EQ(out, TextToUtf8(DecodeNumericEntities(Utf8ToText(in)))) << in;
  }
}

TEST(HtmlToText, TextWithoutMarkup) {
  EXPECT_EQ(HtmlToText(u""), u"");
  EXPECT_EQ(HtmlToText(u"  \r\n "), u"  \r\n ");  // blank input is not trimmed
  EXPECT_EQ(HtmlToText(u" a\r\n  b&NBSP;&#20320; "), T(" a\r\n  b 你 "));
  EXPECT_EQ(HtmlToText(u"1 < 2"), u"1 < 2");
  // A lone surrogate survives the text path.
  EXPECT_EQ(HtmlToText(Text(u"a&amp;") + char16_t(0xD800)), Text(u"a&") + char16_t(0xD800));
}

TEST(HtmlToText, Pages) {
  struct Row {
    const char* in;
    int free_space;
    const char* out;
  } rows[] = {
      {"<p>a</p><p>b</p>", 0, "a\r\nb"},
      {"<html><head><title>t</title></head><body>x<br>y</body></html>", 0, "x\r\ny"},
      {"a<script type=x>var s='<p>';</script>b", 0, "ab"},
      {"a&lt;script&gt;alert(1)&lt;/script&gt;b<br>", 0, "ab"},
      {"a<!-- c --><!--[if IE]>ie<![endif]-->b<br>", 0, "ab"},
      {"<b>x</b>\r\n\ty  z<br>", 0, "x y z"},
      {"<div>a</div>&#20320;<span>s</span><br>", 0, "a你s"},
      {"<p>a<p><p><p>b", 0, "a\r\n\r\n\r\nb"},
      {"<p>a<p><p><p><p>b", 0, "a\r\r\n\r\n\nb"},
      {"<p>a<p> <p>\xE3\x80\x80<p>b", 1, "a\r\nb"},
      {"<p>a<p>\xE3\x80\x80\xE3\x80\x80indent<p>b  <p>c", 2, "a\r\nindent\r\nb\r\nc"},
      {"<p>\xE3\x80\x80x\xE3\x80\x80", 2, "x"},
      {"<a href='x'>t</a> <b class=\"y\">u</b>", 0, "u"},  // a quote reaches far
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TextToUtf8(HtmlToText(T(row.in), row.free_space)), row.out) << row.in;
  }
}

TEST(HtmlToText, DocumentMode) {
  EXPECT_EQ(TextToUtf8(HtmlToText(u"<b>x</b>\r\n&amp;copy; &#x41;&eacute;<i>y</i>", 0, true)),
            "x\xC2\xA9 A\xC3\xA9y");
  EXPECT_EQ(HtmlDocumentText("<body><p>a</p>b<br>c<table><tr><td>1<td>2</table>"
                             "<pre>x\n  y</pre><script>no</script><div><div>d</div></div>"),
            "a\r\n\r\nb\r\nc\r\n1\t2\r\nx\r\n  y\r\nd");
  // Thousands of nested elements do not exhaust the stack.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<x><y>";
  EXPECT_EQ(HtmlDocumentText(deep + "z"), "z");
}

TEST(HtmlToText, HostileMarkupFinishes) {
  std::string quotes = "<b x";
  for (int i = 0; i < 300000; ++i) quotes += (i % 3 == 0) ? "'" : (i % 3 == 1 ? "\"" : "a");
  std::string comments;
  for (int i = 0; i < 100000; ++i) comments += "<!--<p";
  std::string entities;
  for (int i = 0; i < 100000; ++i) entities += "&amp;amp;&#20320;&#";
  for (const std::string& page : {quotes, comments, entities + "<br>"}) {
    for (int free_space : {0, 1, 2}) {
      EXPECT_FALSE(HtmlToText(Utf8ToText(page), free_space).empty());
    }
  }
}

}  // namespace
}  // namespace leafcast
