#include "platform/win32/webview2_navigation.h"

#include <cctype>
#include <string>

#include "platform/win32/webview2_sender.h"

namespace vibrel::platform {
namespace {

struct Starting {
  std::string uri;
  Redirect redirect = Redirect::No;
  UserGesture user_gesture = UserGesture::No;
  UINT64 id = 0;
  // A reload or a step through the history, as runtimes that tell say.
  bool revisit = false;
};

Starting read(ICoreWebView2NavigationStartingEventArgs* args) {
  Starting out;
  LPWSTR uri = nullptr;
  if (SUCCEEDED(args->get_Uri(&uri))) out.uri = take_co_string(uri);
  BOOL redirected = FALSE;
  if (SUCCEEDED(args->get_IsRedirected(&redirected)) && redirected) out.redirect = Redirect::Yes;
  BOOL user = FALSE;
  if (SUCCEEDED(args->get_IsUserInitiated(&user)) && user) out.user_gesture = UserGesture::Yes;
  args->get_NavigationId(&out.id);
  if (auto args3 = query<ICoreWebView2NavigationStartingEventArgs3>(
          args, IID_ICoreWebView2NavigationStartingEventArgs3)) {
    COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
    if (SUCCEEDED(args3->get_NavigationKind(&kind))) {
      out.revisit = kind != COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
    }
  }
  return out;
}

// What a page given to the engine as text starts as: a new document the
// program asked for, never a redirect hop, a user's click or a revisit. Any
// of those is the page's own, whatever its address.
bool may_be_the_views_own(const Starting& starting) {
  return starting.redirect == Redirect::No && starting.user_gesture == UserGesture::No &&
         !starting.revisit;
}

// The handler's answer; no handler lets it go ahead, a handler that fails refuses.
bool ask(const WebViewHandlers& handlers, const NavigationRequest& navigation) {
  if (!handlers.navigation_starting) return true;
  bool allow = false;
  run_guarded("the navigation handler", [&] { allow = handlers.navigation_starting(navigation); });
  return allow;
}

// Addresses a sub-frame loads over the network are left to it, as everywhere.
bool becomes_request(const std::string& uri) {
  auto colon = uri.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = uri.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

// Whether the document that asked for a new window is the page or a frame of
// the page's own origin. Runtimes that cannot tell keep the engine's word.
bool opened_by_page(ICoreWebView2* view, ICoreWebView2NewWindowRequestedEventArgs* args) {
  auto args3 = query<ICoreWebView2NewWindowRequestedEventArgs3>(
      args, IID_ICoreWebView2NewWindowRequestedEventArgs3);
  if (!args3) return true;
  ComPtr<ICoreWebView2FrameInfo> frame;
  if (FAILED(args3->get_OriginalSourceFrameInfo(&frame)) || !frame) return false;
  LPWSTR source = nullptr;
  if (FAILED(frame->get_Source(&source)) || !source) return false;
  return webview2_sent_by_page(take_co_string(source), webview2_current_source(view));
}

}  // namespace

HRESULT attach_webview2_navigation(ICoreWebView2* view, const WebViewHandlers& handlers,
                                   NavigationObserver observer, EventRegistrations& registrations) {
  auto main_frame = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [&handlers, observer = std::move(observer), initiator = Initiator::Page](
          ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) mutable {
        Starting starting = read(args);
        if (observer.own && may_be_the_views_own(starting) && observer.own(starting.uri)) {
          return S_OK;
        }
        if (starting.redirect == Redirect::No) {
          initiator = observer.initiator ? observer.initiator(starting.uri) : Initiator::Page;
        }
        NavigationRequest navigation{starting.uri, Frame::Main, starting.redirect,
                                     starting.user_gesture, initiator};
        if (!ask(handlers, navigation)) return args->put_Cancel(TRUE);
        if (observer.proceeding) observer.proceeding(starting.id, starting.uri, starting.redirect);
        return S_OK;
      });
  HRESULT result =
      registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_NavigationStarting,
                                       &ICoreWebView2::remove_NavigationStarting, main_frame);
  if (FAILED(result)) return result;

  auto sub_frame = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [&handlers](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        Starting starting = read(args);
        if (becomes_request(starting.uri)) return S_OK;
        NavigationRequest navigation{starting.uri, Frame::Sub, starting.redirect,
                                     starting.user_gesture};
        if (!ask(handlers, navigation)) args->put_Cancel(TRUE);
        return S_OK;
      });
  result =
      registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_FrameNavigationStarting,
                                       &ICoreWebView2::remove_FrameNavigationStarting, sub_frame);
  if (FAILED(result)) return result;

  auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
      [&handlers](ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) {
        // Handled without a new view: no window ever opens.
        HRESULT handled = args->put_Handled(TRUE);
        if (FAILED(handled) || !handlers.new_window_requested) return handled;
        // The engine takes a window.open in any frame's click handler for
        // the user's: a frame of another site is refused here, before any
        // of its requests is judged as the page's.
        if (!opened_by_page(sender, args)) return S_OK;
        NewWindowRequest request;
        LPWSTR uri = nullptr;
        if (FAILED(args->get_Uri(&uri))) return S_OK;
        request.uri = take_co_string(uri);
        BOOL user = FALSE;
        if (SUCCEEDED(args->get_IsUserInitiated(&user)) && user) {
          request.user_gesture = UserGesture::Yes;
        }
        bool load = false;  // a handler that fails loads nothing
        run_guarded("the new-window handler",
                    [&] { load = handlers.new_window_requested(request); });
        // In this view, as a navigation of its own, which is judged in turn.
        if (load) sender->Navigate(to_wide(request.uri).c_str());
        return S_OK;
      });
  return registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_NewWindowRequested,
                                          &ICoreWebView2::remove_NewWindowRequested, new_window);
}

}  // namespace vibrel::platform
