#include "platform/win32/webview2_browser_exit.h"

namespace vibrel::platform {

bool webview2_reports_browser_exit(ICoreWebView2Environment* environment) {
  return query<ICoreWebView2Environment5>(environment, IID_ICoreWebView2Environment5) != nullptr;
}

HRESULT attach_webview2_browser_exit(ICoreWebView2Environment* environment,
                                     std::function<void()> exited,
                                     EventRegistrations& registrations) {
  auto environment5 = query<ICoreWebView2Environment5>(environment, IID_ICoreWebView2Environment5);
  if (!environment5) return S_OK;
  // A normal exit too: it comes only once no view is left in the
  // environment, so a view that hears it has lost its engine all the same.
  auto handler = make_handler<ICoreWebView2BrowserProcessExitedEventHandler>(
      IID_ICoreWebView2BrowserProcessExitedEventHandler,
      [exited = std::move(exited)](ICoreWebView2Environment*,
                                   ICoreWebView2BrowserProcessExitedEventArgs*) {
        exited();
        return S_OK;
      });
  return registrations.add<ICoreWebView2Environment5>(
      environment5.Get(), &ICoreWebView2Environment5::add_BrowserProcessExited,
      &ICoreWebView2Environment5::remove_BrowserProcessExited, handler);
}

}  // namespace vibrel::platform
