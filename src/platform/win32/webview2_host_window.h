#pragma once
// The child window the engine draws into. It covers the whole client area of
// its parent and follows it: when the parent's size changes the child is
// moved and sized to the new client area and the engine is given the same
// bounds; when the child gets the keyboard focus it passes it on to the
// engine's own window inside it.

#include <expected>
#include <functional>
#include <memory>

#include "platform/error.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

inline constexpr wchar_t kWebView2HostClassName[] = L"VibrelWebViewHost";

struct HostWindowEvents {
  std::function<void(RECT bounds)> resized;  // the child's new client rectangle
  std::function<void()> parent_moved;
  std::function<void()> focused;
};

class WebView2HostWindow {
 public:
  // A visible child of `parent` at (0, 0) with the size of its client area.
  static std::expected<std::unique_ptr<WebView2HostWindow>, Error> create(HWND parent);
  ~WebView2HostWindow();
  WebView2HostWindow(const WebView2HostWindow&) = delete;
  WebView2HostWindow& operator=(const WebView2HostWindow&) = delete;

  HWND hwnd() const { return window_; }
  RECT bounds() const;
  void set_events(HostWindowEvents events) { events_ = std::move(events); }
  // Destroys the child window now (a page asked to close its window); the
  // parent stays as it is.
  void destroy();

 private:
  WebView2HostWindow(HWND parent, HWND window) : parent_(parent), window_(window) {}
  static LRESULT CALLBACK window_procedure(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK parent_procedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  HWND parent_;
  HWND window_;
  HostWindowEvents events_;
};

}  // namespace vibrel::platform
