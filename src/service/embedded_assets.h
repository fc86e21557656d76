#pragma once

// The service's pages, style sheet and page scripts, compiled into the
// program from src/service/pages.

#include <string_view>
#include <vector>

namespace leafcast::service {

struct EmbeddedAsset {
  std::string_view name;   // file name, e.g. "search.html"
  std::string_view bytes;  // the file as it is on disk
};

const std::vector<EmbeddedAsset>& EmbeddedAssets();

// The asset of that name; nullptr when there is none.
const EmbeddedAsset* FindAsset(std::string_view name);

// The content type for an asset's file name, by its extension.
std::string_view AssetContentType(std::string_view name);

}  // namespace leafcast::service
