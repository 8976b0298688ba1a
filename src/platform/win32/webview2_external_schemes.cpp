/*
 * Cancels each launch of an external scheme's handler that the engine announces, for as long as
 * the registration stands.
 */
#include "platform/win32/webview2_external_schemes.h"

namespace vibrel::platform {

HRESULT attach_webview2_external_schemes(ICoreWebView2* view, EventRegistrations& registrations) {
  auto view18 = query<ICoreWebView2_18>(view, IID_ICoreWebView2_18);
  // Reported as success, so that a missing interface does not fail the caller's setup.
  if (!view18) return S_OK;
  auto launching = make_handler<ICoreWebView2LaunchingExternalUriSchemeEventHandler>(
      IID_ICoreWebView2LaunchingExternalUriSchemeEventHandler,
      [](ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
        return args->put_Cancel(TRUE);
      });
  return registrations.add<ICoreWebView2_18>(
      view18.Get(), &ICoreWebView2_18::add_LaunchingExternalUriScheme,
      &ICoreWebView2_18::remove_LaunchingExternalUriScheme, launching);
}

}  // namespace vibrel::platform
