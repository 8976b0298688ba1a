#include "setup_main_window.h"

#include <iostream>

#include "engine/fit_window_placement.h"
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
  platform::Platform& platform = app.platform();
  // Every main window opens at the size the last one moved had, and reports
  // its own changes; only the first takes the position too, so that another
  // does not open right on top of it.
  std::shared_ptr<WindowPlacementStore> store = app.engine_runtime().window_placement;
  platform::WindowPlacement placement = fit_window_placement(
      store->remembered(), platform.monitors(), kMainWindowInnerSize, kMainWindowMinInnerSize);
  if (label != kMainWindowLabel) placement.position.reset();
  auto window = WindowBuilder(app, std::move(label), std::move(*start_url))
                    .title(kMainWindowTitle)
                    .min_inner_size(kMainWindowMinInnerSize)
                    .placement(placement,
                               [store](const platform::WindowPlacementChange& change) {
                                 store->remember(change);
                               })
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
  if (auto built = build_main_window(app, app.unused_window_label(kMainWindowLabel)); !built) {
    std::cerr << kAnotherWindowFailed << built.error() << std::endl;
  }
}

}  // namespace vibrel
