#pragma once
// A web view of the win32 backend: a WebView2 controller in a child window
// that covers its parent's client area (webview2_host_window.h), with the
// settings, page scripts and handlers of its config. Each engine event is
// translated in a file of its own (webview2_*.h); every registration is
// removed when the view goes.

#include <expected>
#include <functional>
#include <memory>

#include "platform/error.h"
#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_downloads.h"
#include "platform/win32/webview2_engine_context.h"
#include "platform/win32/win32_credentials_dialog.h"
#include "platform/win32/win32_notification_toast.h"
#include "platform/win32/win32_script_dialog.h"

namespace vibrel::platform {

// Creates the view in `parent`, waiting for the engine's controller while
// window messages are dispatched, and starts loading the start URL.
// `set_full_screen` asks the window for full screen (or to leave it) when the
// config has no full-screen handler of its own. `ask_credentials` shows the
// sign-in dialog a page's own site may get, `ask_script_dialog` the page's
// own alerts and the like, `ask_several_downloads` the question about a page's
// several downloads, `show_notification` a page's notifications; empty, the
// program's own.
std::expected<std::unique_ptr<WebView>, Error> create_webview2_web_view(
    WebView2EngineContext& context, HWND parent, WebViewConfig config,
    std::function<void(bool full_screen)> set_full_screen, CredentialsAsker ask_credentials = {},
    ScriptDialogAsker ask_script_dialog = {}, SeveralDownloadsAsker ask_several_downloads = {},
    NotificationToaster show_notification = {});

}  // namespace vibrel::platform
