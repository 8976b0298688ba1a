#pragma once
// Who sent something to the host: a message, a new-window request. The engine
// names the sending document by its address; whatever it sent is taken as the
// view's page only when that document is the page (or a frame of the page's
// own origin) and not one that has since been replaced or one framed from
// another site.

#include <string>

#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// The view's current page; empty when the engine cannot say.
std::string webview2_current_source(ICoreWebView2* view);

// Whether a document at `sender` speaks for the page at `page`: the same
// origin (a page may change its own address with the history API meanwhile),
// or, for documents without one (about:, data:), the very same address.
bool webview2_sent_by_page(const std::string& sender, const std::string& page);

}  // namespace vibrel::platform
