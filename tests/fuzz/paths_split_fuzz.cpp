// AbsPath, plain splits, masks and substring search.

#include <cstdlib>

#include "fuzz_input.h"
#include "library/mask_match.h"
#include "text/abs_path.h"
#include "text/split.h"
#include "text/text_search.h"

using namespace leafcast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  // from is a single byte, 0 to 255, and serves as the start offset for the substring search
  // check.
  const size_t from = in.Byte();
  const Text a = in.TextPart();
  const Text b = in.TextPart();
  const Text c = in.TextPart();
  const Text d = in.TextPart();

  (void)AbsPath(a, b);
  (void)ExtractUrlLastSegment(a);

  const TArrStr pieces = SplitToStrings(a, b);
  if (!b.empty()) {
    // Joining the pieces with the separator gives the text back.
    Text joined;
    for (size_t i = 0; i < pieces.size(); ++i) joined += (i ? b : Text()) + pieces[i];
    if (joined != a) std::abort();
  }
  // FindText must agree with the standard find from the same offset, including offsets beyond the
  // end of a, where both must give npos.
  if (FindText(a, b, from) != TextView(a).find(b, from)) std::abort();

  (void)MaskMatch(a, b, c, d, u"{*}");
  (void)MaskMatch(a, b, c, u"{-}", d);
  return 0;
}
