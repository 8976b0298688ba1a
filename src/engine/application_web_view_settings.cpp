#include "engine/application_web_view_settings.h"

namespace vibrel {

// Spelled out field by field so that a change of the seam's defaults does not
// silently change what the user gets.
platform::WebViewSettings application_web_view_settings() {
  platform::WebViewSettings settings;
  settings.is_status_bar_enabled = false;
  settings.are_default_context_menus_enabled = true;
  settings.is_zoom_control_enabled = false;
  settings.is_pinch_zoom_enabled = false;
  settings.are_dev_tools_enabled = false;
  settings.is_script_enabled = true;
  settings.are_browser_accelerator_keys_enabled = std::nullopt;
  settings.is_general_autofill_enabled = true;
  settings.is_swipe_navigation_enabled = false;
  settings.is_non_client_region_support_enabled = true;
  settings.user_agent = std::nullopt;
  return settings;
}

}  // namespace vibrel
