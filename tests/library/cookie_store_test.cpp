/*
 * Checks how cookies are chosen from a Netscape-format cookie file for a given address.
 * CookieStorePath names the file inside a folder, and ReadUrlCookie joins the cookies that apply
 * into one string. The file mixes domain-wide, host-only, path-limited, secure, expired,
 * HttpOnly-marked, nameless and malformed lines.
 */
#include "library/cookie_store.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace leafcast {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(CookieStore, PicksTheCookiesThatApplyToTheUrl) {
  TempFolder dir;
  const auto store = CookieStorePath(dir.path());
  EXPECT_EQ(store, dir / "cookies.txt");
  WriteBytes(store,
             "# Netscape HTTP Cookie File\n"
             ".site.com\tTRUE\t/\tFALSE\t0\tsid\tabc\n"
             "www.site.com\tFALSE\t/book\tFALSE\t4102444800\tlong\tpath\r\n"
             "site.com\tFALSE\t/\tTRUE\t0\tsec\ts1\n"
             "other.com\tFALSE\t/\tFALSE\t0\tx\ty\n"
             "www.site.com\tFALSE\t/\tFALSE\t1000\told\texpired\n"
             "#HttpOnly_.site.com\tTRUE\t/\tFALSE\t0\thidden\th\n"
             "www.site.com\tFALSE\t/\tFALSE\t0\t\tnameless\n"
             "broken line\n"
             "evilsite.com\tTRUE\t/\tFALSE\t0\tevil\te\n");
  const struct {
    const char16_t* url;
    const char16_t* expected;
  } cases[] = {
      {u"http://www.site.com/book/1.html", u"long=path; sid=abc; nameless"},
      {u"http://WWW.Site.com:8080/bookshelf", u"sid=abc; nameless"},
      {u"http://www.site.com/book?x=1", u"long=path; sid=abc; nameless"},
      {u"https://site.com/", u"sid=abc; sec=s1"},
      {u"http://site.com/", u"sid=abc"},
      {u"http://notsite.com/", u""},
      {u"http://other.com", u"x=y"},
      {u"ftp://site.com/", u""},
      {u"site.com/", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadUrlCookie(c.url, store), c.expected) << TextToUtf8(c.url);
  }
}

TEST(CookieStore, MissingStoreOrHugeResultGivesEmpty) {
  TempFolder dir;
  EXPECT_EQ(ReadUrlCookie(u"http://a.com/", dir / "none.txt"), u"");
  // A single oversized cookie makes the whole result empty.
  WriteBytes(dir / "big.txt", "a.com\tFALSE\t/\tFALSE\t0\tbig\t" + std::string(500000, 'v') + "\n");
  EXPECT_EQ(ReadUrlCookie(u"http://a.com/", dir / "big.txt"), u"");
}

}  // namespace
}  // namespace leafcast
