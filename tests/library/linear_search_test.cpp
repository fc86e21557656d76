// The library's substring searches stay linear on pages built against them.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "library/general_functions.h"
#include "library/mask_match.h"
#include "library/mid_str.h"

namespace leafcast {
namespace {

TEST(LinearSearch, MarkersOfRepeatedUnitsDoNotMakeCallsQuadratic) {
  // A 2 MB page and a 10,000-unit marker: 8 to 28 s each with a quadratic
  // search, milliseconds with a linear one.
  const Text page(1'000'000, u'a');
  const Text marker = Text(10'000, u'a') + u"b";
  const Text page_with_marker = page + marker + u"tail" + marker;
  struct Case {
    const char* what;
    std::function<Text()> run;
    Text expected;
  };
  const Case cases[] = {
      {"getmidstr, no marker", [&] { return GetMidStr(page, marker, u"x", true); }, u""},
      {"getmidstr, markers", [&] { return GetMidStr(page_with_marker, marker, marker, false); },
       u""},  // the end marker is searched from the start, so it is the start marker
      {"cutstr", [&] { return CutStr(Variant(page), Variant(marker), u"x", false); }, u""},
      {"replace", [&] { return ReplaceString(page_with_marker, marker, u"|", false, true); },
       page + u"|tail|"},
      {"replace, any case",
       [&] { return ReplaceString(page_with_marker, marker, u"|", true, true); }, page + u"|tail|"},
      {"maskmatch", [&] { return MaskMatch(page, u"a{*}" + marker, u",", u"{-}", u"{*}"); }, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(c.run(), c.expected);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
}

}  // namespace
}  // namespace leafcast
