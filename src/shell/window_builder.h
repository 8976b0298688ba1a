#pragma once
// Builds a window with a web view filling it, for the application.

#include <expected>
#include <functional>
#include <string>

#include "platform/logical_size.h"
#include "shell/application.h"
#include "url/url.h"

namespace vibrel {

// Asked for each top-level navigation of the web view, with the parsed address;
// false cancels the navigation and leaves the current page showing.
using NavigationHandler = std::function<bool(const url::Url&)>;

class WindowBuilder {
 public:
  // `start_url` is loaded from the network as it is (an external URL).
  WindowBuilder(Application& app, std::string label, url::Url start_url);

  WindowBuilder& title(std::string title);
  WindowBuilder& inner_size(platform::LogicalSize size);
  WindowBuilder& min_inner_size(platform::LogicalSize size);
  // Opens the window as `placement` says (its size in place of inner_size's)
  // and tells `changed` each time it is moved, resized or shown otherwise.
  WindowBuilder& placement(platform::WindowPlacement placement,
                           std::function<void(const platform::WindowPlacementChange&)> changed);
  WindowBuilder& navigation_handler(NavigationHandler handler);

  // Returns once the web view exists and loads its start URL. The error text
  // is what a fatal start-up message carries after its fixed prefix.
  std::expected<AppWindow*, std::string> build();

 private:
  Application& app_;
  std::string label_;
  url::Url start_url_;
  platform::WindowAttributes attributes_;
  NavigationHandler navigation_;
};

inline constexpr char kRuntimeErrorPrefix[] = "runtime error: ";

}  // namespace vibrel
