/*
 * Listens for changes of the view's full-screen state and passes the current one to a callback.
 */
#include "platform/win32/webview2_full_screen.h"

namespace vibrel::platform {

HRESULT attach_webview2_full_screen(ICoreWebView2* view,
                                    std::function<void(bool full_screen)> set_full_screen,
                                    EventRegistrations& registrations) {
  // With no callback there is nobody to tell, so nothing is registered and the call succeeds.
  if (!set_full_screen) return S_OK;
  auto changed = make_handler<ICoreWebView2ContainsFullScreenElementChangedEventHandler>(
      IID_ICoreWebView2ContainsFullScreenElementChangedEventHandler,
      [set_full_screen = std::move(set_full_screen)](ICoreWebView2* sender, IUnknown*) {
        // The event's own argument carries no state, so the sender is asked; when that fails, the
        // callback is not called.
        BOOL contains = FALSE;
        HRESULT got = sender->get_ContainsFullScreenElement(&contains);
        if (FAILED(got)) return got;
        run_guarded("the full-screen handler", [&] { set_full_screen(contains != FALSE); });
        return S_OK;
      });
  return registrations.add<ICoreWebView2>(
      view, &ICoreWebView2::add_ContainsFullScreenElementChanged,
      &ICoreWebView2::remove_ContainsFullScreenElementChanged, changed);
}

}  // namespace vibrel::platform
