#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/gtk/gtk_engine_context.h"
#include "platform/web_view.h"

namespace vibrel::platform {

// Creates a WebKitWebView in a view box (gtk_view_box.h) filling `container`,
// with the page scripts, the bridge channel and the handlers of `config`, and
// starts loading its start URL.
std::expected<std::unique_ptr<WebView>, Error> create_gtk_web_view(GtkEngineContext& context,
                                                                   GtkContainer* container,
                                                                   WebViewConfig config);

// Routes requests for the local scheme of `context` to the web view that made them.
void register_local_scheme(WebKitWebContext* context);

// The WebKitWebView behind a web view of this backend (tests drive it directly).
WebKitWebView* webkit_view_of(WebView& view);

}  // namespace vibrel::platform
