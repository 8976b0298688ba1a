/*
 * Builds a top-level window and handles its messages. Creation registers the class on first use,
 * makes the window hidden, sizes it by the DPI of the monitor it landed on, places it and only
 * then shows it. Messages find their object through the window's user data, set at WM_NCCREATE and
 * cleared at WM_DESTROY. From then on window_ is null, which the public methods that use it check
 * first. The destroyed callback runs when the window ends by itself, not when the owner deletes
 * the object.
 */
#include "platform/win32/win32_window.h"

#include <utility>

#include "platform/system/utf16.h"
#include "platform/system/windows_error_text.h"
#include "platform/win32/win32_dpi.h"
#include "platform/win32/win32_guard.h"
#include "platform/win32/win32_icon_handle.h"
#include "platform/win32/win32_web_view_host.h"
#include "platform/win32/win32_window_placement.h"
#include "platform/win32/win32_windows.h"

namespace vibrel::platform {
namespace {

constexpr DWORD kDwmUseImmersiveDarkMode = 20;
// Windows 10 before 20H1 knew the same attribute under this number.
constexpr DWORD kDwmUseImmersiveDarkModeBefore20H1 = 19;

void use_dark_frame(HWND window) {
  using Function = HRESULT(WINAPI*)(HWND, DWORD, const void*, DWORD);
  // Looked up at run time and from System32 only; without the library or the function the window
  // just keeps its ordinary frame.
  HMODULE dwm = ::LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!dwm) return;
  auto set = reinterpret_cast<Function>(
      reinterpret_cast<void*>(::GetProcAddress(dwm, "DwmSetWindowAttribute")));
  BOOL dark = TRUE;
  if (set && FAILED(set(window, kDwmUseImmersiveDarkMode, &dark, sizeof dark))) {
    set(window, kDwmUseImmersiveDarkModeBefore20H1, &dark, sizeof dark);
  }
}

DWORD style_for(const WindowAttributes& attributes) {
  DWORD style =
      attributes.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
  // WS_OVERLAPPEDWINDOW brings both bits with it; the undecorated style has neither, so there this
  // changes nothing.
  if (!attributes.resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  return style | WS_CLIPCHILDREN;
}

class Win32TopLevel final : public Window {
 public:
  explicit Win32TopLevel(WindowAttributes attributes) : attributes_(std::move(attributes)) {}

  ~Win32TopLevel() override {
    // Clearing the user data first sends the WM_DESTROY of this call to DefWindowProcW, so the
    // destroyed callback does not run for an owner that is deleting the object itself. A window
    // the user closed has left window_ null already.
    if (window_) {
      ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      ::DestroyWindow(window_);
    }
  }

  std::expected<void, Error> create() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (auto registered = register_class(instance); !registered) return registered;
    DWORD style = style_for(attributes_);
    // `this` comes back in WM_NCCREATE as lpCreateParams. WS_VISIBLE is not in the style, so
    // sizing and placing below happen unseen.
    window_ = ::CreateWindowExW(0, kTopLevelWindowClass, utf8_to_utf16(attributes_.title).c_str(),
                                style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                nullptr, nullptr, instance, this);
    if (!window_) {
      return std::unexpected(
          Error{"cannot create the window: " + windows_error_text(::GetLastError())});
    }
    // The size in physical pixels is known only once the window is on a monitor.
    UINT dpi = dpi_for_window(window_);
    // The attributes give the client area, while SetWindowPos wants the whole window. At 144 DPI
    // an inner size of 800 x 600 is 1200 x 900 physical pixels, and the frame is added to that.
    SIZE outer = outer_size({to_physical(attributes_.inner_size.width, dpi),
                             to_physical(attributes_.inner_size.height, dpi)},
                            style, 0, dpi);
    ::SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    place_window(window_, attributes_, outer);
    // Held in a member because the window goes on using the handle after WM_SETICON; the
    // destructor's body destroys the window before the members go.
    if (attributes_.icon) icon_ = icon_from_rgba(*attributes_.icon);
    if (icon_) {
      ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
      ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
    }
    if (attributes_.theme == Theme::Dark) use_dark_frame(window_);
    if (attributes_.visible) {
      ::ShowWindow(window_, show_command(attributes_));
      ::UpdateWindow(window_);
      if (attributes_.focused) ::SetForegroundWindow(window_);
    }
    return {};
  }

  LogicalSize inner_size() const override {
    if (!window_) return {};
    RECT client{};
    ::GetClientRect(window_, &client);
    UINT dpi = dpi_for_window(window_);
    return {to_logical(client.right - client.left, dpi),
            to_logical(client.bottom - client.top, dpi)};
  }

  void set_full_screen(bool full_screen) override {
    if (!window_ || full_screen == full_screen_) return;
    if (full_screen) {
      // Borderless over the whole monitor the window is on now.
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      saved_placement_.length = sizeof saved_placement_;
      // Both queries come before the first change, so a failure leaves the window and full_screen_
      // as they were.
      if (!::GetWindowPlacement(window_, &saved_placement_) ||
          !::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
      }
      // Style and placement are saved together: leaving full screen puts back the style, then the
      // placement, which also restores a maximised window as maximised.
      saved_style_ = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
      ::SetWindowLongPtrW(window_, GWL_STYLE, saved_style_ & ~WS_OVERLAPPEDWINDOW);
      // The whole monitor, not its work area, so the window covers the taskbar too.
      const RECT& area = monitor.rcMonitor;
      ::SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
      ::SetWindowLongPtrW(window_, GWL_STYLE, saved_style_);
      ::SetWindowPlacement(window_, &saved_placement_);
      ::SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    // Set last: the WM_SIZE sent during the calls above arrives while this still has the old
    // value, and report_window_placement goes by the window's style instead.
    full_screen_ = full_screen;
  }

  bool is_full_screen() const override { return full_screen_; }

  void close() override {
    // Posted, not sent, so this call returns before the window is destroyed and the callback can
    // delete the object. It takes the same path as the close box, including the hold during
    // create_web_view.
    if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
  }

  void present() override {
    if (window_) present_window(window_);
  }

  std::expected<std::unique_ptr<WebView>, Error> create_web_view(EngineContext& context,
                                                                 WebViewConfig config) override {
    if (!window_) return std::unexpected(Error{"the window no longer exists"});
    // Making the view waits for the engine while messages are dispatched: a
    // close meanwhile would free this window, and the record that is about
    // to take the view, under the creation. It is held, and asked again once
    // the view is made.
    ++creating_;
    auto view = create_hosted_web_view(context, window_, std::move(config));
    --creating_;
    // The flag is read and cleared only when the last creation ends. With two nested ones, the
    // inner leaves creating_ at 1 and the held close stays held; the outer brings it to 0 and
    // posts WM_CLOSE again.
    if (creating_ == 0 && std::exchange(close_held_, false) && window_) {
      ::PostMessageW(window_, WM_CLOSE, 0, 0);
    }
    return view;
  }

 private:
  static std::expected<void, Error> register_class(HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The class is registered once per process; a second window finds it here and goes straight
    // on.
    if (::GetClassInfoExW(instance, kTopLevelWindowClass, &window_class)) return {};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &Win32TopLevel::procedure;
    window_class.hInstance = instance;
    // The executable's own icon group; a build without one gets the system's.
    window_class.hIcon = static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(kApplicationIconId), IMAGE_ICON,
                     ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
    window_class.hIconSm = static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(kApplicationIconId), IMAGE_ICON,
                     ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    window_class.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    // A system colour used as a class brush is passed as its index plus one.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kTopLevelWindowClass;
    if (!::RegisterClassExW(&window_class)) {
      return std::unexpected(
          Error{"cannot register the window class: " + windows_error_text(::GetLastError())});
    }
    return {};
  }

  // Answers with outer sizes in physical pixels, worked out at each request because the DPI
  // changes with the monitor and the frame with the style. A limit that is not set keeps the value
  // Windows filled in.
  void limit_track_size(MINMAXINFO& info) const {
    UINT dpi = dpi_for_window(window_);
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
    DWORD ex_style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE));
    if (const auto& min = attributes_.min_inner_size) {
      SIZE outer = outer_size({to_physical(min->width, dpi), to_physical(min->height, dpi)}, style,
                              ex_style, dpi);
      info.ptMinTrackSize = {outer.cx, outer.cy};
    }
    if (const auto& max = attributes_.max_inner_size) {
      SIZE outer = outer_size({to_physical(max->width, dpi), to_physical(max->height, dpi)}, style,
                              ex_style, dpi);
      info.ptMaxTrackSize = {outer.cx, outer.cy};
    }
  }

  // Child windows (the engine's host window) always cover the client area.
  void fit_children() const {
    RECT client{};
    ::GetClientRect(window_, &client);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height. The Z
    // order is left alone, since the walk follows it.
    for (HWND child = ::GetWindow(window_, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      ::SetWindowPos(child, nullptr, 0, 0, client.right, client.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  // window_ is cleared before the callback runs, so that a destructor called from inside it does
  // not destroy the window a second time. The callback is copied out because deleting the object
  // frees attributes_ and the original with it.
  void destroyed() {
    window_ = nullptr;
    // The callback may delete this object: nothing of it is touched afterwards.
    auto callback = attributes_.destroyed;
    if (callback) guarded("the window's end", callback);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      auto* self = static_cast<Win32TopLevel*>(create->lpCreateParams);
      // Set here rather than from CreateWindowExW's result, since messages handled before that
      // call returns already use window_.
      self->window_ = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32TopLevel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Covers the messages before WM_NCCREATE, such as the first WM_GETMINMAXINFO, and those after
    // WM_DESTROY, when the object may be gone.
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
      case WM_GETMINMAXINFO:
        self->limit_track_size(*reinterpret_cast<MINMAXINFO*>(lparam));
        return 0;
      case WM_DPICHANGED: {
        // Windows suggests a rectangle that suits the new DPI; taking it resizes the window, and
        // the WM_SIZE that follows fits the children.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_SIZE:
        self->fit_children();
        report_window_placement(window, self->attributes_);
        return 0;
      case WM_MOVE:
        report_window_placement(window, self->attributes_);
        break;
      case WM_CLOSE:
        // Swallowing the message keeps the window alive; create_web_view posts it again when it is
        // done.
        if (self->creating_ > 0) {
          self->close_held_ = true;
          return 0;
        }
        break;
      case WM_SETFOCUS:
        // Without this the keys would go to the frame instead of the engine's window.
        if (HWND child = ::GetWindow(window, GW_CHILD)) ::SetFocus(child);
        return 0;
      case WM_DESTROY:
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // `self` may be deleted when this returns, so nothing may use it below.
        self->destroyed();
        return 0;
      default:
        break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  WindowAttributes attributes_;
  HWND window_ = nullptr;
  IconHandle icon_;
  bool full_screen_ = false;
  int creating_ = 0;  // web views being made in it
  bool close_held_ = false;
  DWORD saved_style_ = 0;
  WINDOWPLACEMENT saved_placement_{};
};

}  // namespace

void present_window(HWND window) {
  // Only when minimised: SW_RESTORE would also take a maximised window back to its normal size.
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  ::SetForegroundWindow(window);
}

std::expected<std::unique_ptr<Window>, Error> create_win32_window(WindowAttributes attributes) {
  auto window = std::make_unique<Win32TopLevel>(std::move(attributes));
  // On failure the half-made object is freed here, and its destructor destroys a window if there
  // is one.
  if (auto created = window->create(); !created) return std::unexpected(created.error());
  return window;
}

}  // namespace vibrel::platform
