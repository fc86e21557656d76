#pragma once

// The script class ThttpGet: request settings and response fields of a script
// thread's current request object. Its instance is the thread itself, so
// `_Get` follows `cleardowncache` to the new request object.

#include "runtime/host_registry.h"
#include "text/code_page.h"

namespace leafcast {

class TDoScript;
class HeaderList;

// Registers the members on `cls` for objects of `thread` (other instances
// read as empty texts and ignore writes).
void RegisterHttpGetClass(TfsClassVariable& cls, TDoScript& thread);

// The cookies the response headers set: the "name=value" part of every
// Set-Cookie line (up to its first ";" or the end of the line), each followed
// by "; ", trimmed at both ends.
Text ResponseCookies(const HeaderList& response_headers);

}  // namespace leafcast
