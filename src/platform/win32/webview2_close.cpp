#include "platform/win32/webview2_close.h"

namespace vibrel::platform {

HRESULT attach_webview2_close(ICoreWebView2* view, std::function<void()> closed,
                              EventRegistrations& registrations) {
  auto requested = make_handler<ICoreWebView2WindowCloseRequestedEventHandler>(
      IID_ICoreWebView2WindowCloseRequestedEventHandler,
      [closed = std::move(closed)](ICoreWebView2*, IUnknown*) {
        // A copy: the close handler may drop the view, and this handler with it.
        auto tell = closed;
        if (tell) run_guarded("the close handler", tell);
        return S_OK;
      });
  return registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_WindowCloseRequested,
                                          &ICoreWebView2::remove_WindowCloseRequested, requested);
}

}  // namespace vibrel::platform
