/*
 * Builds the permission manifest of each facility from a table of command names. A command yields
 * two permissions, one allowing and one denying it, and the commands listed as defaults also put
 * their allow permission into the facility's default set. facility_manifests walks the rows, then
 * adds the launcher's link permission, which has scope values but no commands. Identifiers are
 * spelled with hyphens while the commands inside keep their underscores, since granted addresses
 * are built from the latter.
 */
#include "access/facility_manifests.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vibrel {
namespace {

using Names = std::vector<std::string_view>;

// One row gives one manifest. Listing a command under `other_commands` makes it grantable without
// granting it by default; moving it to `default_commands` widens what holders of the default set
// may call.
struct ManifestRow {
  std::string_view facility;
  Names default_commands;  // their allow permissions make up the default set, in order
  Names other_commands;
  Names more_defaults;  // further default-set entries, after the commands' ones
};

// Every command once, by facility; read it against the published permission table.
const std::vector<ManifestRow>& manifest_rows() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid. The "core" row has no commands of its own: its default set names the default sets of
  // the other core facilities, in full because a bare name would be looked up under "core" itself.
  // A core facility added here must be listed there too if "core:default" is to cover it.
  static const std::vector<ManifestRow> rows = {
      {"core",
       {},
       {},
       {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
        "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
        "core:tray:default"}},
      {"core:app",
       {"version", "name", "host_version", "identifier", "bundle_type", "register_listener",
        "remove_listener", "supports_multiple_windows"},
       {"app_hide", "app_show", "default_window_icon", "exit", "fetch_data_store_identifiers",
        "fetch_profile_identifiers", "remove_data_store", "remove_profile", "set_app_theme",
        "set_dock_visibility"},
       {}},
      {"core:event", {"listen", "unlisten", "emit", "emit_to"}, {}, {}},
      {"core:image", {"new", "from_bytes", "from_path", "rgba", "size"}, {}, {}},
      {"core:menu",
       {"new",
        "append",
        "prepend",
        "insert",
        "remove",
        "remove_at",
        "items",
        "get",
        "popup",
        "create_default",
        "set_as_app_menu",
        "set_as_window_menu",
        "text",
        "set_text",
        "is_enabled",
        "set_enabled",
        "set_accelerator",
        "set_as_windows_menu_for_nsapp",
        "set_as_help_menu_for_nsapp",
        "is_checked",
        "set_checked",
        "set_icon"},
       {},
       {}},
      {"core:path",
       {"resolve_directory", "resolve_external_bin", "resolve", "normalize", "join", "dirname",
        "extname", "basename", "is_absolute"},
       {},
       {}},
      {"core:resources", {"close"}, {}, {}},
      {"core:tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
        "set_visible", "set_temp_dir_path", "set_icon_templated", "set_native_icon",
        "set_show_menu_on_left_click", "set_show_menu_on_right_click", "show_menu",
        "set_icon_as_template", "set_icon_with_as_template"},
       {},
       {}},
      {"core:webview",
       {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"},
       {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
        "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
        "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
        "webview_hide", "webview_show"},
       {}},
      {"core:window",
       {"get_all_windows",    "scale_factor",
        "inner_position",     "outer_position",
        "inner_size",         "outer_size",
        "is_fullscreen",      "is_minimized",
        "is_maximized",       "is_focused",
        "is_decorated",       "is_resizable",
        "is_maximizable",     "is_minimizable",
        "is_closable",        "is_visible",
        "is_enabled",         "title",
        "current_monitor",    "primary_monitor",
        "monitor_from_point", "available_monitors",
        "cursor_position",    "theme",
        "is_always_on_top",   "activity_name",
        "scene_identifier",   "internal_toggle_maximize"},
       {"center",
        "close",
        "create",
        "destroy",
        "hide",
        "maximize",
        "minimize",
        "request_user_attention",
        "set_always_on_bottom",
        "set_always_on_top",
        "set_background_color",
        "set_badge_count",
        "set_badge_label",
        "set_closable",
        "set_content_protected",
        "set_cursor_grab",
        "set_cursor_icon",
        "set_cursor_position",
        "set_cursor_visible",
        "set_decorations",
        "set_effects",
        "set_enabled",
        "set_focus",
        "set_focusable",
        "set_fullscreen",
        "set_fullscreen_on_monitor",
        "set_icon",
        "set_ignore_cursor_events",
        "set_max_size",
        "set_maximizable",
        "set_min_size",
        "set_minimizable",
        "set_overlay_icon",
        "set_position",
        "set_progress_bar",
        "set_resizable",
        "set_shadow",
        "set_simple_fullscreen",
        "set_size",
        "set_size_constraints",
        "set_skip_taskbar",
        "set_theme",
        "set_title",
        "set_title_bar_style",
        "set_visible_on_all_workspaces",
        "show",
        "start_dragging",
        "start_resize_dragging",
        "toggle_maximize",
        "unmaximize",
        "unminimize"},
       {}},
      {std::string_view(kLauncherFacility),
       {"open_link", "show_in_folder"},
       {"open_file"},
       {kDefaultLinksPermission}},
  };
  return rows;
}

Permission allow_permission(std::string_view command) {
  return {permission_identifier(kAllowPrefix, command), {std::string(command)}, {}, {}};
}

// No default set built here contains one of these; a capability has to name it, and a matching
// denial then outweighs any grant.
Permission deny_permission(std::string_view command) {
  return {permission_identifier(kDenyPrefix, command), {}, {std::string(command)}, {}};
}

// Lets `open_link` reach the usual link kinds (web, mail, phone) and nothing else.
Permission default_links_permission() {
  using nlohmann::json;
  std::vector<json> allow = {json{{"url", "mailto:*"}}, json{{"url", "tel:*"}},
                             json{{"url", "http://*"}}, json{{"url", "https://*"}}};
  // With a scope but no commands, the resolver files these values in the launcher's global scope,
  // which is added to the scope of its commands.
  return {std::string(kDefaultLinksPermission), {}, {}, {std::move(allow), std::nullopt}};
}

PermissionManifest make_manifest(const ManifestRow& row) {
  PermissionManifest manifest;
  manifest.default_set.identifier = std::string(kDefaultSetIdentifier);
  auto add_command = [&manifest](std::string_view command) {
    for (Permission p : {allow_permission(command), deny_permission(command)}) {
      // The key is copied from `p` before `p` is moved from, because a map's pair builds its key
      // first.
      manifest.permissions.emplace(p.identifier, std::move(p));
    }
  };
  for (auto command : row.default_commands) {
    add_command(command);
    // Stored without the facility; the resolver puts the manifest key in front when it expands the
    // set.
    manifest.default_set.permissions.push_back(permission_identifier(kAllowPrefix, command));
  }
  for (auto command : row.other_commands) add_command(command);
  for (auto entry : row.more_defaults) manifest.default_set.permissions.emplace_back(entry);
  return manifest;
}

}  // namespace

std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string identifier(prefix);
  identifier += command;
  // Starting past the prefix leaves its own text alone. Commands that differ only in '_' and '-'
  // would end up with the same identifier.
  std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(),
               '_', '-');
  return identifier;
}

PermissionManifests facility_manifests() {
  PermissionManifests manifests;
  for (const auto& row : manifest_rows()) {
    // Keys keep "core:", as permission references spell them; the prefix goes only when addresses
    // and global-scope keys are formed.
    manifests.emplace(std::string(row.facility), make_manifest(row));
  }
  auto links = default_links_permission();
  // Has to follow the loop: `[]` would otherwise create an empty launcher manifest, and `emplace`
  // would then leave the table's row out. The default set already names this permission, so
  // without it "launcher:default" would fail to resolve.
  manifests[std::string(kLauncherFacility)].permissions.emplace(links.identifier, std::move(links));
  return manifests;
}

}  // namespace vibrel
