#include "config/build_config_record.h"

#include "access/capability.h"
#include "access/facility_manifests.h"
#include "config/default_window_icon.h"

namespace vibrel {
namespace {

constexpr const char* kPackagingIcons[] = {"icons/32x32.png", "icons/128x128.png",
                                           "icons/128x128@2x.png", "icons/icon.icns",
                                           "icons/icon.ico"};

}  // namespace

ConfigRecord build_config_record(platform::Platform& platform, AssetTable assets) {
  ConfigRecord record;
  record.identity = kAppIdentity;
  // The version is a constant of the program and always parses.
  record.version = parse_semantic_version(kAppIdentity.version).value_or(SemanticVersion{});
  record.frontend_folder = "../web";
  record.packaging_icons.assign(std::begin(kPackagingIcons), std::end(kPackagingIcons));
  record.default_window_icon = load_default_window_icon(platform);
  record.assets = std::move(assets);
  record.manifests = facility_manifests();
  // No capability is declared, so every grant table stays empty.
  record.grants = resolve_capabilities({}, record.manifests).value_or(GrantTables{});
  return record;
}

}  // namespace vibrel
