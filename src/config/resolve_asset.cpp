/*
 * Builds four candidate keys and returns the first whose content decompresses, so an entry that
 * fails to decode is passed over just like a missing one.
 */
#include "config/resolve_asset.h"

#include <array>

#include "config/asset_key.h"

namespace vibrel {

std::optional<ResolvedAsset> resolve_asset(const AssetTable& assets, std::string_view path) {
  const std::string text(path);
  const std::array<std::string, 4> keys = {
      asset_key(text),
      asset_key(text + ".html"),
      asset_key(text + "/index.html"),
      asset_key("index.html"),
  };
  for (const std::string& key : keys) {
    if (auto bytes = assets.find(key)) return ResolvedAsset{key, std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace vibrel
