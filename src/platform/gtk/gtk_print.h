#pragma once
// Printing a web view's page. Ctrl+P and the page's own window.print() open
// the desktop's print dialog for the page, over the view's window; the dialog
// does the rest (printers, preview, print to a file).

#include <webkit2/webkit2.h>

namespace vibrel::platform {

// Adds the action print to the view's browser actions (attach_browser_keys
// first) and answers the page's print requests with the same dialog.
void attach_print(WebKitWebView* view);

}  // namespace vibrel::platform
