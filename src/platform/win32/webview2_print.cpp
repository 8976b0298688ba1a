#include "platform/win32/webview2_print.h"

#include <utility>

namespace vibrel::platform {
namespace {

// What the print script posts: the page asks to print, its dialog closed.
constexpr std::string_view kPrintAsked = "!print";
constexpr std::string_view kPrintClosed = "!print-closed";

// The built-ins it uses are captured before any page script runs; the
// function put in print's place cannot be replaced or removed by the page.
constexpr std::string_view kPrintScript = R"JS((function () {
  'use strict';
  var top = window.top === window;
  var webview = top && window.chrome && window.chrome.webview;
  var post = webview ? webview.postMessage : null;
  var apply = Reflect.apply;
  var tell = function (what) {
    if (post) apply(post, webview, [what]);
  };
  Object.defineProperty(window, 'print', {
    value: function print() { tell('!print'); },
    writable: false, configurable: false, enumerable: true
  });
  if (!top) return;
  apply(EventTarget.prototype.addEventListener, window, ['afterprint', function (event) {
    if (event.isTrusted) tell('!print-closed');
  }, true]);
})();
)JS";

}  // namespace

std::string webview2_print_script() { return std::string(kPrintScript); }

WebView2Print::WebView2Print(std::function<std::optional<Clock::time_point>()> user_acted_at)
    : user_acted_at_(std::move(user_acted_at)) {}

bool WebView2Print::take_message(ICoreWebView2* view, std::string_view text) {
  if (text == kPrintClosed) {
    if (open_) requests_.closed(false);
    open_ = false;
    return true;
  }
  if (text != kPrintAsked) return false;
  auto acted = user_acted_at_ ? user_acted_at_() : std::nullopt;
  bool fresh = acted && Clock::now() - *acted <= kPrintActionLifetime && acted != used_action_;
  // Asking uses the action up, whether the dialog opens or not.
  used_action_ = acted;
  if (!requests_.may_open(fresh ? UserGesture::Yes : UserGesture::No)) return true;
  // A runtime without the print dialog's call prints nothing for the page.
  auto view16 = query<ICoreWebView2_16>(view, IID_ICoreWebView2_16);
  if (!view16 || FAILED(view16->ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER))) return true;
  requests_.opened();
  open_ = true;
  return true;
}

void WebView2Print::page_changed() {
  if (open_) requests_.closed(false);
  open_ = false;
  requests_.page_changed();
}

}  // namespace vibrel::platform
