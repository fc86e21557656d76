/*
 * Encodes a text with libqrencode and draws each dark module as a 1×1 square in a single SVG path,
 * offset by a 4-module quiet zone.
 */
#include "service/qr_svg.h"

#include <qrencode.h>

#include <memory>

namespace leafcast::service {

std::string QrSvg(std::string_view text) {
  const std::string input(text);
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeString8bit(input.c_str(), 0, QR_ECLEVEL_M), QRcode_free);
  if (!code) return {};
  const int width = code->width;
  constexpr int kQuiet = 4;  // the blank border readers need
  const std::string size = std::to_string(width + 2 * kQuiet);
  std::string path;
  for (int y = 0; y < width; ++y) {
    for (int x = 0; x < width; ++x) {
      // The lowest bit of each module byte marks it dark.
      if (code->data[y * width + x] & 1) {
        path += "M" + std::to_string(x + kQuiet) + "," + std::to_string(y + kQuiet) + "h1v1h-1z";
      }
    }
  }
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"qr\" viewBox=\"0 0 " + size + " " +
         size +
         "\" width=\"200\" height=\"200\" shape-rendering=\"crispEdges\">"
         "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><path fill=\"#000\" d=\"" +
         path + "\"/></svg>";
}

}  // namespace leafcast::service
