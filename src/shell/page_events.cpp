/*
 * Builds the HTML shown after a failed navigation and decides whether a page title becomes the
 * window caption.
 */
#include "shell/page_events.h"

#include "runtime/host_registry.h"

namespace leafcast {

Text NavigateErrorHtml(const Text& url) {
  return u"\u7f51\u7edc\u9519\u8bef,<a href=\"" + url + u"\">\u91cd\u8bd5</a>";
}

bool TitleBecomesCaption(const Text& title) {
  Text lower = LowerAscii(title);
  return lower.find(u"tarvel") != Text::npos && lower.find(u"http") == Text::npos;
}

}  // namespace leafcast
