/*
 * Finds an embedded script by exact name in the generated asset list, or throws std::logic_error.
 */
#include "runtime/embedded_js.h"

#include <stdexcept>
#include <string>

namespace leafcast {

std::string_view EmbeddedJs(std::string_view name) {
  for (const EmbeddedAsset& asset : EmbeddedAssets()) {
    if (asset.name == name) return asset.bytes;
  }
  throw std::logic_error("no embedded script " + std::string(name));
}

}  // namespace leafcast
