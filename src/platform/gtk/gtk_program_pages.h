#pragma once
// Pages of the program in place of pages the engine cannot show, on the gtk
// backend. WebKitGTK leaves a dead frame when its web process ends and a line
// of text when a load fails; this reports both (and a process that stops
// answering, and the desktop's network state) to the view's handlers, and
// shows the program's own page in place of an address when asked.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "platform/web_view.h"

namespace vibrel::platform {

// Reports the troubles of `view` to `handlers` until stop_watching_page_troubles
// (`handlers` must live that long). Connect after the view's own load-failed
// handler: a load it has claimed is not looked at here.
void watch_page_troubles(WebKitWebView* view, const WebViewHandlers& handlers);
void stop_watching_page_troubles(WebKitWebView* view);

// Shows `html` in place of `uri`: the view's address stays `uri`, a reload
// loads `uri`, and the page's commit is not reported as a page of the site.
void show_program_page(WebKitWebView* view, const std::string& html, const std::string& uri);

// What a failed load met, or none when the failure is not an error to show: a
// cancelled load, a refused navigation, a response that became a download.
std::optional<LoadFailure> classify_load_error(const GError* error);

}  // namespace vibrel::platform
