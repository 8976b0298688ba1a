#pragma once
// Finds the asset a request path stands for. Tried in order: the path itself,
// the path + ".html", the path + "/index.html", and finally "/index.html", so any
// path falls back to the placeholder page while the table holds it.

#include <optional>
#include <string>
#include <string_view>

#include "config/asset_table.h"

namespace vibrel {

struct ResolvedAsset {
  std::string key;    // the key that was found
  std::string bytes;  // decompressed content
};

std::optional<ResolvedAsset> resolve_asset(const AssetTable& assets, std::string_view path);

}  // namespace vibrel
