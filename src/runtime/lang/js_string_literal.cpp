#include "runtime/lang/js_string_literal.h"

namespace leafcast::lang {

Text JsStringLiteral(TextView value) {
  Text out = u"\"";
  for (char16_t c : value) {
    switch (c) {
      case u'"':
        out += u"\\\"";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\t':
        out += u"\\t";
        break;
      default:
        if (c < 0x20 || c == 0x2028 || c == 0x2029 || (c >= 0xD800 && c <= 0xDFFF)) {
          static const char16_t* hex = u"0123456789abcdef";
          out += u"\\u";
          for (int s = 12; s >= 0; s -= 4) out += hex[(c >> s) & 15];
        } else {
          out += c;
        }
    }
  }
  return out + u"\"";
}

}  // namespace leafcast::lang
