#pragma once
// What the WebView2 glue tests share: a parent window of their own, and the
// glue's engine context and web view made with the scripted engine.

#include <expected>
#include <memory>
#include <vector>

#include "platform/win32/webview2_engine_context.h"
#include "platform/win32/webview2_web_view.h"
#include "scripted_webview2_engine.h"

namespace vibrel::testing {

// A plain top-level window, 800 x 600 of client area, destroyed with this.
class TestWindow {
 public:
  TestWindow();
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND hwnd() const { return window_; }
  RECT client() const;

 private:
  HWND window_;
};

// The engine, the window and what the glue made of them.
struct WebView2Rig {
  ScriptedWebView2Engine engine;
  TestWindow window;
  std::shared_ptr<platform::EngineContext> context;
  std::vector<bool> full_screen_requests;  // what the view asked of the window
  // Shows the view's sign-in dialogs; empty, the program's own.
  platform::CredentialsAsker ask_credentials;
  // Shows the page's script dialogs; empty, the program's own.
  platform::ScriptDialogAsker ask_script_dialog;
  // Asks about a page's several downloads; empty, the program's own question.
  platform::SeveralDownloadsAsker ask_several_downloads;
  // Shows a page's notifications; empty, the program's own.
  platform::NotificationToaster show_notification;

  std::expected<std::unique_ptr<platform::WebView>, platform::Error> make_view(
      platform::WebViewConfig config);
};

}  // namespace vibrel::testing
