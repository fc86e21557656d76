#pragma once

// A QR code of a text as an inline SVG image, for links a phone should open.

#include <string>
#include <string_view>

namespace leafcast::service {

// The SVG element; empty when the text cannot be encoded (too long).
std::string QrSvg(std::string_view text);

}  // namespace leafcast::service
