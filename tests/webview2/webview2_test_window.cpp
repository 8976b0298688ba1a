/*
 * Puts scripted web views in a real Win32 window. The window lasts as long as its TestWindow, and
 * make_view passes its handle to each view. The first successful call also creates the engine
 * context, which later views share.
 */
#include "webview2_test_window.h"

#include <gtest/gtest.h>

namespace vibrel::testing {
namespace {

constexpr wchar_t kClassName[] = L"VibrelWebView2TestWindow";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

TestWindow::TestWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // A window class outlives its windows, so a second TestWindow in the process finds it here;
  // registering it twice would fail.
  if (!GetClassInfoExW(instance, kClassName, &window_class)) {
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = kClassName;
    RegisterClassExW(&window_class);
  }
  RECT frame{0, 0, 800, 600};
  // Adds borders and caption around an 800 by 600 client area. Left and top go negative, hence the
  // subtractions below.
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  window_ = CreateWindowExW(0, kClassName, L"Vibrel test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            instance, nullptr);
  EXPECT_NE(window_, nullptr);
}

TestWindow::~TestWindow() {
  // Skips a null handle or a window already destroyed.
  if (IsWindow(window_)) DestroyWindow(window_);
}

RECT TestWindow::client() const {
  RECT rect{};
  GetClientRect(window_, &rect);
  return rect;
}

std::expected<std::unique_ptr<platform::WebView>, platform::Error> WebView2Rig::make_view(
    platform::WebViewConfig config) {
  if (!context) {
    auto made = platform::create_webview2_engine_context(
        std::filesystem::path(L"C:\\users\\test\\AppData\\Local\\com.myvibrel.app"), {},
        &ScriptedWebView2Engine::create_environment);
    // On failure context stays empty, so the next call tries again.
    if (!made) return std::unexpected(made.error());
    context = *made;
  }
  // The callback captures this, so the rig must outlive the view.
  return platform::create_webview2_web_view(
      static_cast<platform::WebView2EngineContext&>(*context), window.hwnd(), std::move(config),
      [this](bool full_screen) { full_screen_requests.push_back(full_screen); }, ask_credentials,
      ask_script_dialog, ask_several_downloads, show_notification);
}

}  // namespace vibrel::testing
