#pragma once

// The ordinary conversions a built-in applies to its arguments. A value that
// does not convert throws ConversionError naming it, which the script sees as
// a run-time error.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "text/variant.h"

namespace leafcast {

// A value that does not convert; what() is the exact message (UTF-8).
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& message) : std::runtime_error(message) {}
};

// Text and bytes as in text/variant.h: a byte string keeps its bytes and code
// page when taken as bytes; anything else is GBK.
inline Text AsText(const Variant& v) { return VariantToText(v); }
inline ByteString AsBytes(const Variant& v) { return VariantToBytes(v); }

// A 32-bit integer: integers that fit, whole or rounded doubles (half to
// even), booleans as 1 or 0, numeric texts (decimal, "0x"/"$" hexadecimal,
// reals rounded), "" / null / unassigned as 0. Throws ConversionError("'x' is not
// a valid integer value") otherwise.
int32_t AsInteger(const Variant& v);

// A boolean: booleans, numbers (non-zero is true), the texts "true"/"false"
// in any case and numeric texts, "" / null / unassigned as false. Throws
// ConversionError("'x' is not a valid boolean value") otherwise.
bool AsBoolean(const Variant& v);

// The number a text denotes under the same rules ("" is 0); nullopt when it
// denotes none.
std::optional<double> TextToNumber(TextView text);

}  // namespace leafcast
