/*
 * Checks that ParamsEncode percent-encodes non-ASCII text as UTF-8 bytes, along with spaces,
 * quotes, angle brackets, other unsafe marks, DEL and tab. Existing %XX escapes and the characters
 * ?, &, = and # pass through unchanged.
 */
#include "net/params_encode.h"

#include <gtest/gtest.h>

namespace leafcast {
namespace {

TEST(ParamsEncode, EncodesOnlyWhatAUrlCannotCarry) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://a.com/s?q=中文&x=1", "http://a.com/s?q=%E4%B8%AD%E6%96%87&x=1"},
      {"http://a.com/p%20q?a=b#top", "http://a.com/p%20q?a=b#top"},
      {"http://a.com/a b\"<>|^`{}\\", "http://a.com/a%20b%22%3C%3E%7C%5E%60%7B%7D%5C"},
      {"http://a.com/\x7f\t", "http://a.com/%7F%09"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(ParamsEncode(T(in)), T(out));
  }
}

}  // namespace
}  // namespace leafcast
