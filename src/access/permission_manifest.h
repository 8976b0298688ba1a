#pragma once
// What a facility offers to capabilities: its permissions and its default set.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vibrel {

struct PermissionScope {
  std::optional<std::vector<nlohmann::json>> allow;
  std::optional<std::vector<nlohmann::json>> deny;

  bool operator==(const PermissionScope&) const = default;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  PermissionScope scope;

  bool operator==(const Permission&) const = default;
};

// Names permissions of its own manifest by bare identifier ("allow-open-link")
// and sets of other manifests in full ("core:window:default").
struct PermissionSet {
  std::string identifier;
  std::vector<std::string> permissions;

  bool operator==(const PermissionSet&) const = default;
};

struct PermissionManifest {
  PermissionSet default_set;
  std::map<std::string, Permission> permissions;  // keyed by identifier

  bool operator==(const PermissionManifest&) const = default;
};

// Keyed by facility name as capabilities write it ("core:window", "launcher").
using PermissionManifests = std::map<std::string, PermissionManifest>;

inline constexpr std::string_view kDefaultSetIdentifier = "default";

}  // namespace vibrel
