#pragma once

// Small text helpers shared across the system.

#include <cstdint>
#include <span>

#include "text/code_page.h"

namespace leafcast {

// The index of the first item equal to s when A-Z and a-z are compared
// without regard to case (everything else exactly); -1 when none is.
int IndexOfText(TextView s, std::span<const Text> items);

// Every occurrence of old_pattern, found without regard to case (Unicode
// upper-case mapping), replaced by new_pattern, left to right, continuing
// after each replacement. An empty old_pattern changes nothing.
Text ReplaceText(TextView s, TextView old_pattern, TextView new_pattern);

// Upper case by code point, keeping every position: a character whose upper
// case needs a different number of units stays as it is.
Text UpperSameLength(TextView s);

// Whether two names are equal under Unicode case folding.
bool SameTextIgnoringCase(TextView a, TextView b);

// True when some UTF-16 unit of s is above 176.
bool HasHighChars(TextView s);

// Seconds since 1970-01-01 of a date-time (days since 1899-12-30), rounded
// half to even. Throws std::out_of_range for a value with no such number
// (not finite, or beyond 64 bits).
int64_t DateTimeToUnixTime(double date_time);

}  // namespace leafcast
