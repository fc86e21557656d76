#pragma once

#include <filesystem>

#include "text/code_page.h"

namespace leafcast {

// The cookies the embedded pages stored, as getcookie returns them.
//
// The store is the file data/cookies.txt in the Netscape cookie-file format
// that curl and browsers use: UTF-8 lines of seven tab-separated fields
//   domain  include-subdomains(TRUE/FALSE)  path  secure(TRUE/FALSE)
//   expires(Unix seconds, 0 for a session cookie)  name  value
// Lines starting with "#" are comments, except that "#HttpOnly_" before the
// domain marks an HttpOnly cookie. A domain with a leading dot matches its
// subdomains too. The GUI writes this file; scripts only read it.
//
// The result lists the cookies that apply to Url (host, path prefix, secure
// ones for https only, unexpired, HttpOnly ones never, as the page cookie
// store hands them to programs), longest path first, as "name=value" pairs
// joined by "; ". "" when none apply, the URL has no http(s) host, the file is
// missing, or the result would exceed the store's 500,000-character buffer.
Text ReadUrlCookie(TextView url, const std::filesystem::path& store);

// The store's place under a data folder.
std::filesystem::path CookieStorePath(const std::filesystem::path& data_folder);

}  // namespace leafcast
