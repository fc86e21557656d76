#pragma once

// Zip archives for scripts: zippack, zipunpack and zipfilelist, with the
// script callbacks _zipgetpassword and _zipprogress.

#include "runtime/script_thread/builtin_table.h"

namespace leafcast {

const BuiltinTable& ArchiveBuiltins();

}  // namespace leafcast
