/*
 * Reads the view's current address and tells whether a sending document's address belongs to the
 * same origin.
 */
#include "platform/win32/webview2_sender.h"

#include "url/url.h"

namespace vibrel::platform {

std::string webview2_current_source(ICoreWebView2* view) {
  LPWSTR source = nullptr;
  if (FAILED(view->get_Source(&source)) || !source) return {};
  return take_co_string(source);
}

bool webview2_sent_by_page(const std::string& sender, const std::string& page) {
  if (sender.empty() || page.empty()) return false;
  auto sent = url::parse(sender);
  auto now = url::parse(page);
  if (!sent || !now) return false;
  std::string origin = sent->origin();
  // Documents without an origin all give "null", so comparing origins would make about:blank match
  // a data: page.
  if (origin == "null" || now->origin() == "null") return sender == page;
  return origin == now->origin();
}

}  // namespace vibrel::platform
