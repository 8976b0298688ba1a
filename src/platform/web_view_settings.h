#pragma once
// The per-web-view engine settings, as data. A std::nullopt leaves the engine's
// own default in force.

#include <optional>
#include <string>

namespace vibrel::platform {

struct WebViewSettings {
  bool is_status_bar_enabled = false;
  bool are_default_context_menus_enabled = true;
  bool is_zoom_control_enabled = false;
  bool is_pinch_zoom_enabled = false;
  bool are_dev_tools_enabled = false;
  bool is_script_enabled = true;
  std::optional<bool> are_browser_accelerator_keys_enabled;  // left to the engine
  bool is_general_autofill_enabled = true;
  bool is_swipe_navigation_enabled = false;
  bool is_non_client_region_support_enabled = true;
  std::optional<std::string> user_agent;  // left to the engine

  friend bool operator==(const WebViewSettings&, const WebViewSettings&) = default;
};

}  // namespace vibrel::platform
