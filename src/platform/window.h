#pragma once
// A top-level window. Created visible and focused; the window system places it.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine_context.h"
#include "platform/error.h"
#include "platform/logical_size.h"
#include "platform/rgba_image.h"
#include "platform/theme.h"
#include "platform/web_view.h"

namespace vibrel::platform {

struct WindowAttributes {
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> max_inner_size;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  bool focused = true;
  std::optional<RgbaImage> icon;
  Theme theme = Theme::Light;  // frame colour, fixed at creation
  // Called once when the window has been destroyed (close box, Alt+F4, ...).
  std::function<void()> destroyed;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual LogicalSize inner_size() const = 0;
  virtual void set_full_screen(bool full_screen) = 0;
  virtual bool is_full_screen() const = 0;
  // Closes the window as its close box does (the `destroyed` callback follows).
  virtual void close() = 0;
  // Brings the window to the front: un-minimised, raised and focused.
  virtual void present() = 0;
  // Creates the web view filling the client area and following its size, and
  // returns once it exists and has been told to load its start URL.
  virtual std::expected<std::unique_ptr<WebView>, Error> create_web_view(EngineContext& context,
                                                                         WebViewConfig config) = 0;
};

}  // namespace vibrel::platform
