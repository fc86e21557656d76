#pragma once

#include "text/code_page.h"

namespace leafcast {

// Upper case by code point, keeping every position: a character whose upper
// case has another length stays as it is.
Text UpperSameLength(TextView s);

// Whether two names are equal under Unicode case folding.
bool SameTextIgnoringCase(TextView a, TextView b);

}  // namespace leafcast
