#include "setup_main_window.h"

#include "fatal_stop.h"
#include "main_window_settings.h"
#include "navigation/navigation_policy.h"
#include "shell/window_builder.h"
#include "url/url.h"

namespace vibrel {

std::expected<void, std::string> setup_main_window(Application& app) {
  auto start_url = url::parse(main_window_start_url());
  if (!start_url) {
    fatal_stop(std::string(kStartUrlIsValid) + ": " + start_url.error().description);
  }
  platform::Platform& platform = app.platform();
  auto window = WindowBuilder(app, kMainWindowLabel, std::move(*start_url))
                    .title(kMainWindowTitle)
                    .inner_size(kMainWindowInnerSize)
                    .min_inner_size(kMainWindowMinInnerSize)
                    .navigation_handler([&platform](const url::Url& url) {
                      return navigation_policy(platform, url);
                    })
                    .build();
  if (!window) return std::unexpected(window.error());
  return {};
}

}  // namespace vibrel
