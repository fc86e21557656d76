#pragma once

// The system's table of MIME types by file extension (/etc/mime.types).

#include <string_view>

#include "text/code_page.h"

namespace leafcast {

// The type registered for the extension of `file_name` (compared in lower
// case), or "application/octet-stream" when none is known.
Text GetMIMETypeFromFile(TextView file_name);

// The same over a table in the mime.types format, for tests and other tables.
Text MimeTypeFromTable(std::string_view table, TextView file_name);

}  // namespace leafcast
