#pragma once

// The general script functions: arrays, strings, random values and time.

#include <cstdint>

#include "text/variant.h"

namespace leafcast {

// implode: every element as text followed by the joiner, then the last
// joiner's length cut off again, so the elements appear joined.
Text Implode(TextView joiner, const VariantArray& items);

// replace: occurrences of old_str, left to right without overlap; with icase
// compared in upper case (per character, positions kept); only the first one
// unless iglobal. An empty source or old_str changes nothing.
Text ReplaceString(TextView source, TextView old_str, TextView to_str, bool icase, bool iglobal);

// bytelength: the size of the UTF-16 form in bytes.
int32_t ByteLength(TextView s);

// rand(loworhigh, high = -1): with one argument 0 .. loworhigh-1; with two,
// loworhigh + (0 .. high-1) (the second argument is a width). A width of 0
// or less gives 0 before the offset; a negative first argument is no offset.
int32_t RandomValue(int32_t low_or_high, int32_t high);

// getguid: 36 characters of random "0-9a-f" in 8-4-4-4-12 groups.
Text RandomGuid();

// gettickcount: milliseconds since the system started, wrapping at 2^32.
uint32_t TickCount();

// TIMESTAMP(timezone): the local clock now read as UTC, in seconds (nearest),
// plus timezone hours.
int64_t LocalTimestamp(int32_t timezone_hours);

// sqlquto: backslashes doubled, a backslash before each single quote, the
// whole in single quotes.
Text SqlQuote(TextView sql);

// ansistring: the value's GBK bytes (a GBK byte string passes unchanged).
ByteString AnsiString(const Variant& source);

// IntSort: the elements as integers, ascending (the elements are converted
// with AsInteger; a value that does not convert throws FunctionError).
VariantArray IntSort(const VariantArray& items);

// InArray: whether an element equals `value` (text): texts compare exactly,
// a number equals a text that denotes the same number; elements that cannot
// be compared count as not equal.
bool InArray(TextView value, const VariantArray& items);

}  // namespace leafcast
