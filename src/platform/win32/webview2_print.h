#pragma once
// Printing on WebView2. The engine has no event for a page's window.print():
// the script run first in every document (webview2_print_script) puts a
// function of its own in its place, in every frame, before anything of the
// page runs. In a sub-frame, whatever its site, it does nothing at all: a
// framed document's print is never the page's own. In the top frame it asks
// the host, over the view's message channel, and the host opens the
// engine's print dialog (ICoreWebView2_16::ShowPrintUI) only as
// PrintRequests allows: in answer to the user's own key press or click in
// the page (one action, one dialog), one dialog at a time, and not after the
// user has cancelled two in a row, until the view shows another page.
//
// The engine says neither when its dialog closes nor whether it printed. The
// top frame's own trusted `afterprint` tells the close; every dialog closed
// is counted as cancelled, since nothing says it printed, and so is one
// still open when the page changes. A page that forges the close gains
// nothing: each one counts as another cancel.
//
// Ctrl+P stays the engine's own accelerator: the user's key, always heard.
//
// Left to the engine: a document the engine runs no added script in (one
// sandboxed by its Content-Security-Policy header) keeps its own print.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/print_requests.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// How long after the user's action a page's print counts as asked by the user.
inline constexpr std::chrono::seconds kPrintActionLifetime{5};

// Run first in every document and frame (webview2_page_scripts.h).
std::string webview2_print_script();

class WebView2Print {
 public:
  using Clock = std::chrono::steady_clock;
  // `user_acted_at` gives the time of the user's last action in the page.
  explicit WebView2Print(std::function<std::optional<Clock::time_point>()> user_acted_at);

  // A message of the view's page (the sender already checked): true when it
  // was the print script's, which is then answered.
  bool take_message(ICoreWebView2* view, std::string_view text);
  // The view shows another page: its dialog, if any, is gone too.
  void page_changed();

 private:
  std::function<std::optional<Clock::time_point>()> user_acted_at_;
  PrintRequests requests_;
  bool open_ = false;
  // The user's action the page's last request was heard with: a page's
  // request uses the action up, as the engine's own print would.
  std::optional<Clock::time_point> used_action_;
};

}  // namespace vibrel::platform
