/*
 * Keeps a child window filling its parent and reports its size, its focus and the parent's moves
 * as events. A parent's WM_SIZE reaches parent_procedure, which resizes the child; the child's own
 * WM_SIZE reaches window_procedure, which calls resized. Both procedures find the object through a
 * raw pointer set in create, so it has to be detached before the object goes. Sizes raised during
 * creation are not reported; bounds() gives the size at that point.
 */
#include "platform/win32/webview2_host_window.h"

#include <commctrl.h>

namespace vibrel::platform {
namespace {

// Registers the class, or registers it again when a class of that name
// exists with another window procedure.
bool register_host_class(WNDPROC procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kWebView2HostClassName, &existing)) {
    if (existing.lpfnWndProc == procedure) return true;
    // Windows refuses this while a window of the class still exists; the registration below then
    // fails and create returns the error.
    UnregisterClassW(kWebView2HostClassName, instance);
  }
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.lpszClassName = kWebView2HostClassName;
  return RegisterClassExW(&window_class) != 0;
}

}  // namespace

std::expected<std::unique_ptr<WebView2HostWindow>, Error> WebView2HostWindow::create(HWND parent) {
  if (!register_host_class(window_procedure)) {
    return std::unexpected(Error{"cannot register the web view's window class: " +
                                 engine_code_text(HRESULT_FROM_WIN32(GetLastError()))});
  }
  RECT client{};
  GetClientRect(parent, &client);
  HWND window =
      CreateWindowExW(0, kWebView2HostClassName, L"", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                      client.right - client.left, client.bottom - client.top, parent, nullptr,
                      GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    return std::unexpected(Error{"cannot create the web view's window: " +
                                 engine_code_text(HRESULT_FROM_WIN32(GetLastError()))});
  }
  std::unique_ptr<WebView2HostWindow> host(new WebView2HostWindow(parent, window));
  // Until this is set, window_procedure finds null and leaves the creation messages to
  // DefWindowProcW.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host.get()));
  // The host's address tells the hosts of one parent apart.
  SetWindowSubclass(parent, parent_procedure, reinterpret_cast<UINT_PTR>(host.get()),
                    reinterpret_cast<DWORD_PTR>(host.get()));
  return host;
}

WebView2HostWindow::~WebView2HostWindow() {
  // Removed first, so that no message to the parent reaches this object while it is being taken
  // down.
  RemoveWindowSubclass(parent_, parent_procedure, reinterpret_cast<UINT_PTR>(this));
  destroy();
}

RECT WebView2HostWindow::bounds() const {
  RECT rect{};
  if (window_) GetClientRect(window_, &rect);
  return rect;
}

void WebView2HostWindow::destroy() {
  // Forgotten before the window is destroyed, so a second call, even one made during the
  // destruction, finds null and returns.
  HWND window = std::exchange(window_, nullptr);
  if (!window) return;
  // Cut here so that the messages DestroyWindow sends no longer reach the object.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

LRESULT CALLBACK WebView2HostWindow::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                      LPARAM lparam) {
  auto* self = reinterpret_cast<WebView2HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self) {
    switch (message) {
      case WM_SIZE:
        if (self->events_.resized) {
          run_guarded("the web view's resize", [&] { self->events_.resized(self->bounds()); });
        }
        return 0;
      case WM_SETFOCUS:
        if (self->events_.focused) run_guarded("the web view's focus", self->events_.focused);
        return 0;
      // Afterwards window_ is null, so bounds() gives an empty rectangle, destroy() does nothing
      // and the parent's resizes are not applied to a dead handle.
      case WM_DESTROY:
        // Destroyed with its parent, or by the engine's own hand.
        self->window_ = nullptr;
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK WebView2HostWindow::parent_procedure(HWND parent, UINT message, WPARAM wparam,
                                                      LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<WebView2HostWindow*>(data);
  switch (message) {
    case WM_SIZE:
      // A minimized parent reports a client size of 0 by 0; skipping it keeps the child at its
      // last size.
      if (self->window_ && wparam != SIZE_MINIMIZED) {
        // Sizing the child raises its WM_SIZE, which hands the bounds on.
        SetWindowPos(self->window_, nullptr, 0, 0, LOWORD(lparam), HIWORD(lparam),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
      }
      break;
    case WM_MOVE:
      if (self->events_.parent_moved)
        run_guarded("the web view's move", self->events_.parent_moved);
      break;
    // The last message a window gets: the subclass has to come off before the window is gone.
    case WM_NCDESTROY:
      RemoveWindowSubclass(parent, parent_procedure, id);
      break;
    default:
      break;
  }
  // Passed on in every case, so the parent's own procedure still sees the message.
  return DefSubclassProc(parent, message, wparam, lparam);
}

}  // namespace vibrel::platform
