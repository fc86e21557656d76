// Pages through HtmlToText and AnalyzeContent. Image markers made in one pass
// must be what marking tag by tag gives.

#include "fuzz_input.h"
#include "support/tag_by_tag_marking.h"
#include "text/content_extraction.h"
#include "text/html_to_text.h"

using namespace leafcast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t selector = in.Byte();
  const Text page = in.TextPart();
  const Text abs_url = in.TextPart();

  (void)HtmlToText(page, selector % 3, (selector & 4) != 0);
  AnalyzeContentOptions options;
  options.write_diagnostics = false;
  const int index_pre = (selector & 8) ? -1 : 100000;
  if (abs_url.empty()) return 0;
  const Text unmarked = AnalyzeContent(page, u"", index_pre, options);
  fuzz::Check(AnalyzeContent(page, abs_url, index_pre, options) ==
              testing::MarkTagByTag(unmarked, abs_url));
  return 0;
}
