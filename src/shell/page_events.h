#pragma once

// What the window does with its pages' own events: a failed navigation shows
// a notice with a link that tries the same address again, and a search-page
// title becomes the window's caption when it names the product and is not an
// address.

#include "text/code_page.h"

namespace leafcast {

// "网络错误,<a href=\"URL\">重试</a>", the address put in as it is.
Text NavigateErrorHtml(const Text& url);

// True when `title`, lower-cased, contains "tarvel" and not "http".
bool TitleBecomesCaption(const Text& title);

}  // namespace leafcast
