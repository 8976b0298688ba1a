/*
 * Builds the main window during set-up and, for a later launch, presents it or builds a
 * replacement. Both paths share one builder, so a replacement has the same start URL, sizes and
 * navigation policy and differs only in its label. The setup step returns a build error to its
 * caller; the later-launch path has no caller to tell and prints it.
 */
#include "setup_main_window.h"

#include <iostream>

#include "fatal_stop.h"
#include "main_window_settings.h"
#include "navigation/navigation_policy.h"
#include "shell/window_builder.h"
#include "url/url.h"

namespace vibrel {
namespace {

constexpr char kAnotherWindowFailed[] = "vibrel: could not open another window: ";

std::expected<void, std::string> build_main_window(Application& app, std::string label) {
  auto start_url = url::parse(main_window_start_url());
  if (!start_url) {
    fatal_stop(std::string(kStartUrlIsValid) + ": " + start_url.error().description);
  }
  // The navigation handler keeps this reference after the function returns, so it must name the
  // application's platform and not a local object.
  platform::Platform& platform = app.platform();
  auto window = WindowBuilder(app, std::move(label), std::move(*start_url))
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

}  // namespace

std::expected<void, std::string> setup_main_window(Application& app) {
  return build_main_window(app, kMainWindowLabel);
}

void bring_main_window_forward(Application& app) {
  if (AppWindow* window = app.find_window(std::string(kMainWindowLabel))) {
    window->window->present();
    return;
  }
  // A closed window's label stays used: after "main" and "main-2" the next is "main-3".
  if (auto built = build_main_window(app, app.unused_window_label(kMainWindowLabel)); !built) {
    std::cerr << kAnotherWindowFailed << built.error() << std::endl;
  }
}

}  // namespace vibrel
