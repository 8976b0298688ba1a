#pragma once
// How the main frame's page loads end (NavigationCompleted), told to the
// view's handlers. The engine's own error page is off (webview2_settings.h):
// a load that failed with an error worth showing goes to load_failed, whose
// handler shows the program's page in its place; a load that ended with a
// page (the server's own answer, an error status's page too) goes to
// page_committed. A cancelled load (refused by the navigation judge,
// overtaken by another, or a sign-in the user declined) is no such error.
// Only the page load the view last started is looked at: the ends of the
// view's own program pages, of refused navigations and of loads since
// overtaken are not reported.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

class WebView2LoadEnds {
 public:
  WebView2LoadEnds();

  HRESULT attach(ICoreWebView2* view, const WebViewHandlers& handlers,
                 EventRegistrations& registrations);
  // The main frame's navigation `id` goes ahead, asked for `uri` (a redirect
  // hop keeps its navigation's id and first address).
  void page_load_started(std::uint64_t id, std::string uri);

  struct Load {
    std::uint64_t id = 0;
    std::string uri;
  };

 private:
  std::shared_ptr<std::optional<Load>> current_;
};

// What a failed load ran into, from the engine's status; none when it is no
// error to show.
std::optional<LoadFailure> webview2_load_failure(COREWEBVIEW2_WEB_ERROR_STATUS status);

// The engine's word for a failure that has no plain name; empty when it has
// nothing more to say.
std::string webview2_load_error_text(COREWEBVIEW2_WEB_ERROR_STATUS status);

}  // namespace vibrel::platform
