#pragma once

#include "text/code_page.h"

namespace leafcast::lang {

// `value` as a double-quoted JavaScript string literal: quotes, backslashes,
// control characters, line separators and lone surrogate halves escaped.
Text JsStringLiteral(TextView value);

}  // namespace leafcast::lang
