#pragma once
// A server's or proxy's request for a user name and password
// (BasicAuthenticationRequested), judged by AuthenticationGate: a protected
// resource of any origin but the top page's is refused without a word, and
// the page's own site gets at most one dialog per page load. The dialog is
// ours (win32_credentials_dialog.h): it names the host and never the site's
// challenge text. A top-level navigation that starts takes an open dialog
// down, refusing its request, and lets the new page ask once. Without the
// interface that carries the event (an old runtime) the engine's own
// handling stays.
//
// The engine does not say whether a proxy asks: every request is judged as
// the protected resource's site's.

#include <functional>
#include <memory>

#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_ui_thread.h"
#include "platform/win32/win32_credentials_dialog.h"

namespace vibrel::platform {

class WebView2Authentication {
 public:
  // `owner` gives the window a dialog belongs to; `ask` shows it.
  WebView2Authentication(std::function<HWND()> owner, CredentialsAsker ask,
                         std::shared_ptr<UiThreadQueue> ui_thread);
  ~WebView2Authentication();
  WebView2Authentication(const WebView2Authentication&) = delete;
  WebView2Authentication& operator=(const WebView2Authentication&) = delete;

  HRESULT attach(ICoreWebView2* view, EventRegistrations& registrations);
  // The main frame starts loading a page.
  void page_load_started();
  // Takes an open dialog down and refuses its request (the view goes).
  void end();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vibrel::platform
