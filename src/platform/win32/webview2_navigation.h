#pragma once
// Navigations and new-window requests, translated for the view's handlers.
// Every main-frame navigation the engine announces (NavigationStarting, each
// redirect hop included) is judged by the navigation handler; a refusal
// cancels it. A sub-frame's navigation (FrameNavigationStarting) to an
// address that becomes a network request is not judged; one to any other
// address (mailto:, a protocol handler) is, as a sub-frame's, with the
// engine's word on whether the user started it. New-window requests open no
// window: each is marked handled without a new view, and the view's
// new-window handler may have its address loaded in this view instead.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// What the view itself knows of its main frame's navigations.
struct NavigationObserver {
  // Consulted first, for a new document neither redirected to nor started by
  // the user: true when the navigation is the view's own (a page of the
  // program it was told to show), which goes ahead unjudged.
  std::function<bool(const std::string& uri)> own;
  // Who started a navigation that is not a redirect hop (a hop keeps its
  // navigation's): the program, for the address it just told the view to
  // load, or else the page.
  std::function<Initiator(const std::string& uri)> initiator;
  // A navigation that was judged and goes ahead, or one of its redirect hops
  // (which keeps its navigation's engine id).
  std::function<void(std::uint64_t id, const std::string& uri, Redirect redirect)> proceeding;
};

HRESULT attach_webview2_navigation(ICoreWebView2* view, const WebViewHandlers& handlers,
                                   NavigationObserver observer, EventRegistrations& registrations);

}  // namespace vibrel::platform
