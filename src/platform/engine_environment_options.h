#pragma once
// What the web engine is started with, as data. The field names follow the
// engine-environment options of the Windows engine; the gtk backend maps what
// WebKitGTK has an equivalent for (see platform/gtk/gtk_engine_context.cpp).

#include <string>
#include <vector>

namespace vibrel::platform {

enum class ScrollBarStyle { Default, FluentOverlay };
enum class ReleaseChannel { Stable, Beta, Dev, Canary };

struct EngineEnvironmentOptions {
  std::string additional_browser_arguments;
  std::string language;  // a locale name such as "pt-PT"
  std::string target_compatible_browser_version;
  bool are_browser_extensions_enabled = false;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  bool is_tracking_prevention_enabled = true;
  bool allow_single_sign_on_using_os_primary_account = false;
  bool exclusive_user_data_folder_access = false;
  bool is_custom_crash_reporting_enabled = false;
  std::vector<ReleaseChannel> release_channels;  // searched in this order

  friend bool operator==(const EngineEnvironmentOptions&,
                         const EngineEnvironmentOptions&) = default;
};

}  // namespace vibrel::platform
