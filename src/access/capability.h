#pragma once
// A capability grants permissions to the pages of some windows and web views,
// local, remote or both. Resolving capabilities against the manifests gives the
// grant tables.

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "access/grant_tables.h"
#include "access/permission_manifest.h"

namespace vibrel {

struct Capability {
  std::vector<std::string> windows;    // glob patterns over window labels
  std::vector<std::string> web_views;  // glob patterns over web-view labels
  bool local = true;
  std::vector<std::string> remote_urls;  // glob patterns over page URLs
  // "<facility>:<permission or set>", e.g. "core:window:allow-set-title", "core:default".
  std::vector<std::string> permissions;
};

struct CapabilityError {
  std::string description;
};

std::expected<GrantTables, CapabilityError> resolve_capabilities(
    std::span<const Capability> capabilities, const PermissionManifests& manifests);

}  // namespace vibrel
