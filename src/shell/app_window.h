#pragma once
// A window the application owns, with the web view inside it.

#include <memory>
#include <string>

#include "platform/web_view.h"
#include "platform/window.h"

namespace vibrel {

struct AppWindow {
  std::string label;
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::WebView> web_view;  // none once a page closed it
};

}  // namespace vibrel
