#pragma once

// The JavaScript the runtime runs before any script, kept as .js files beside
// the code that uses them (so they can be read and checked as JavaScript) and
// compiled into the program by cmake/embed_assets.cmake.

#include <string_view>
#include <vector>

namespace leafcast {

struct EmbeddedAsset {
  std::string_view name;   // path under src/runtime, e.g. "sm/host_object_prelude.js"
  std::string_view bytes;  // the file as it is on disk (UTF-8)
};

// Defined by the generated source.
const std::vector<EmbeddedAsset>& EmbeddedAssets();

// The text of the embedded file `name`. Every file is embedded at build time,
// so a name that is not there is a fault of the program: it throws
// std::logic_error.
std::string_view EmbeddedJs(std::string_view name);

}  // namespace leafcast
