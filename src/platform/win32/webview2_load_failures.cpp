/*
 * Reports how a page load ended, to either load_failed or page_committed. page_load_started
 * records the load that counts; the completion event is matched to it by navigation id, clears it
 * and sorts the result through webview2_load_failure. The object and the attached handler share
 * that record, and a completion that finds no matching one is ignored, so page_load_started has to
 * come first.
 */
#include "platform/win32/webview2_load_failures.h"

#include <utility>

#include "platform/win32/webview2_sender.h"

namespace vibrel::platform {

// An empty result is not the same as success: the completion handler then calls neither callback.
// A status with no case of its own counts as Other.
std::optional<LoadFailure> webview2_load_failure(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
      return LoadFailure::SecureConnectionFailed;
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
      return LoadFailure::NoConnection;
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
      return LoadFailure::ServerNotFound;
    // Ended on purpose: by the judge, by a newer navigation, or by a sign-in
    // the user declined (the server's own page for it shows).
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED:
      return std::nullopt;
    default:
      return LoadFailure::Other;
  }
}

// Both statuses with a text fall under LoadFailure::Other, where the kind alone says little.
std::string webview2_load_error_text(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return "The server's answer could not be understood.";
    case COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED:
      return "The server sent the page on to an address that could not be followed.";
    default:
      return {};
  }
}

// On the heap, so that the attached handler can hold the record without holding this object.
WebView2LoadEnds::WebView2LoadEnds() : current_(std::make_shared<std::optional<Load>>()) {}

void WebView2LoadEnds::page_load_started(std::uint64_t id, std::string uri) {
  *current_ = Load{id, std::move(uri)};
}

// The handlers are captured by reference and must outlive the registration; each callback is
// looked up when a load ends, not when attaching.
HRESULT WebView2LoadEnds::attach(ICoreWebView2* view, const WebViewHandlers& handlers,
                                 EventRegistrations& registrations) {
  auto completed = make_handler<ICoreWebView2NavigationCompletedEventHandler>(
      IID_ICoreWebView2NavigationCompletedEventHandler,
      [&handlers, current = current_](ICoreWebView2* sender,
                                      ICoreWebView2NavigationCompletedEventArgs* args) {
        UINT64 id = 0;
        // If load 8 has replaced load 7, the completion of 7 is dropped here and 8 stays recorded.
        if (FAILED(args->get_NavigationId(&id)) || !*current || (*current)->id != id) return S_OK;
        // Taken out before a callback runs, so that a callback which starts another load does not
        // have its new record wiped.
        Load load = std::move(**current);
        current->reset();
        BOOL success = FALSE;
        if (FAILED(args->get_IsSuccess(&success))) return S_OK;
        std::optional<LoadFailure> failure;
        COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
        if (!success) {
          if (FAILED(args->get_WebErrorStatus(&status))) return S_OK;
          failure = webview2_load_failure(status);
          if (!failure) return S_OK;
          // The server answered (a 404, say): its own page is what shows.
          if (auto args2 = query<ICoreWebView2NavigationCompletedEventArgs2>(
                  args, IID_ICoreWebView2NavigationCompletedEventArgs2)) {
            int http_status = 0;
            // Zero means that no response came. A 404 arrives with IsSuccess false, but its
            // non-zero status clears the failure and the load goes on to page_committed.
            if (SUCCEEDED(args2->get_HttpStatusCode(&http_status)) && http_status != 0) {
              failure.reset();
            }
          }
        }
        if (failure) {
          if (!handlers.load_failed) return S_OK;  // the engine shows a blank page
          LoadError error{load.uri, *failure, webview2_load_error_text(status)};
          run_guarded("the load-error handler", [&] { handlers.load_failed(error); });
          return S_OK;
        }
        if (handlers.page_committed) {
          // Asked of the view, since a redirect may have led away from the address the load
          // started with.
          std::string shown = webview2_current_source(sender);
          run_guarded("the page-commit handler", [&] { handlers.page_committed(shown); });
        }
        return S_OK;
      });
  return registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_NavigationCompleted,
                                          &ICoreWebView2::remove_NavigationCompleted, completed);
}

}  // namespace vibrel::platform
