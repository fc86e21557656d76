#pragma once

// Resolving links found in pages against the page's address.

#include "text/code_page.h"

namespace leafcast {

// The absolute address of `path` (a link) on the page at `url`. "\" counts as
// "/"; a link with ":" in its first 15 characters is already absolute; links
// starting with "?" or "#" stay on the page, "/" on its host, anything else
// goes beside the page. The joined address is normalised: "." and ".." are
// resolved, runs of "/" collapse, and a last segment without an extension,
// query or fragment is taken as a folder ("/" is added). A base that is only
// scheme and host counts as its root folder. Never throws: "" when
// normalising fails.
Text AbsPath(TextView url, TextView path);

// The text after the last "/", or `s` when it has none.
Text ExtractUrlLastSegment(TextView s);

}  // namespace leafcast
