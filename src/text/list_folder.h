#pragma once

// Listing the entries of a folder.

#include "text/code_page.h"

namespace leafcast {

// The names (without folder) of the entries of `dir` that match `mask`
// (WildcardMatch; "*.*" matches every name, dotted or not), joined by "||", in
// the order the file system gives them. With `dirs_only` the folders are
// listed, otherwise everything else. Names beginning with "." are hidden and
// never listed. "" when `dir` is not a readable folder. A relative `dir` lies
// under AppPath(); "\" counts as "/".
Text ListFolder(TextView dir, bool dirs_only, TextView mask);

}  // namespace leafcast
