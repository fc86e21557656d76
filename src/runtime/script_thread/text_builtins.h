#pragma once

// Page-to-text conversions: html2txt and analyzecontent.

#include "runtime/script_thread/builtin_table.h"

namespace leafcast {

const BuiltinTable& TextBuiltins();

}  // namespace leafcast
