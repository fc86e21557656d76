#pragma once

// Downloads from scripts: `down` issues a GET, POST or HEAD through the
// thread's request object, unpacks gzip, decodes the body by charset and can
// save the raw body to a file.

#include "runtime/script_thread/builtin_table.h"

namespace leafcast {

const BuiltinTable& HttpBuiltins();

}  // namespace leafcast
