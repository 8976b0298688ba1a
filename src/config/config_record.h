#pragma once
// Everything the application knows about itself, assembled once at start-up
// and read-only from then on.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "access/grant_tables.h"
#include "access/permission_manifest.h"
#include "config/app_identity.h"
#include "config/asset_table.h"
#include "config/semantic_version.h"
#include "platform/rgba_image.h"

namespace vibrel {

struct SecuritySettings {
  std::optional<std::string> content_security_policy;                 // none
  std::vector<std::pair<std::string, std::string>> response_headers;  // none
  bool freeze_prototype = false;
  bool global_api_object = false;
  std::vector<std::string> capabilities;  // none named
  bool isolation_layer = false;
  std::optional<std::string> file_serving_scheme;  // absent: only the asset table is served
};

// A window the configuration asks for at start; this application lists none.
struct WindowConfig {
  std::string label;
  std::string title;
};

enum class EngineProvision { SystemRuntime, FixedRuntime };

struct ConfigRecord {
  AppIdentity identity;
  SemanticVersion version;
  std::vector<WindowConfig> windows;
  SecuritySettings security;
  bool tray_icon = false;
  std::optional<std::string> development_server;
  std::string frontend_folder;
  std::vector<std::string> packaging_icons;
  std::map<std::string, std::string> plugin_settings;
  EngineProvision engine_provision = EngineProvision::SystemRuntime;
  std::optional<std::string> fixed_runtime_path;  // only with FixedRuntime
  std::optional<platform::RgbaImage> default_window_icon;
  AssetTable assets;
  PermissionManifests manifests;
  GrantTables grants;
};

}  // namespace vibrel
