#pragma once
// Ctrl+I in the page (the controller's AcceleratorKeyPressed) opens the
// user's list of remembered answers to sites' permission requests
// (win32_site_permission_list.h) over the view's window. The key is the
// program's: the page never gets it. Every other key is left to the page and
// the engine.
//
// The engine's handler only takes the key: the list is modal, and is shown
// once the callback has returned, from the view's message queue. One list at
// a time: the key pressed again meanwhile opens nothing more.

#include <functional>
#include <memory>

#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_ui_thread.h"
#include "platform/win32/win32_site_permission_list.h"

namespace vibrel::platform {

class WebView2SitePermissionList {
 public:
  // `owner` gives the window the list belongs to.
  WebView2SitePermissionList(std::function<HWND()> owner, RememberedSitePermissionHandlers handlers,
                             std::shared_ptr<UiThreadQueue> ui_thread);
  WebView2SitePermissionList(const WebView2SitePermissionList&) = delete;
  WebView2SitePermissionList& operator=(const WebView2SitePermissionList&) = delete;

  HRESULT attach(ICoreWebView2Controller* controller, EventRegistrations& registrations);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vibrel::platform
