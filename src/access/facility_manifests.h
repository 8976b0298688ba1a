#pragma once
// The permission manifests of the host's facilities, built from one table.

#include <string>
#include <string_view>

#include "access/permission_manifest.h"

namespace vibrel {

inline constexpr std::string_view kLauncherFacility = "launcher";
inline constexpr std::string_view kDefaultLinksPermission = "allow-default-links";
inline constexpr std::string_view kAllowPrefix = "allow-";
inline constexpr std::string_view kDenyPrefix = "deny-";

// "allow-" + "set_title" gives "allow-set-title".
std::string permission_identifier(std::string_view prefix, std::string_view command);

PermissionManifests facility_manifests();

}  // namespace vibrel
