#pragma once

// Traditional Chinese in Big5 to simplified Chinese in GBK.

#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// Decodes `big5` from code page 950, maps the text to simplified characters
// and encodes it in GBK; characters without a GBK form become "?".
Bytes Big5ToGbk(std::string_view big5);

}  // namespace leafcast
