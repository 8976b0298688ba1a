#pragma once
// Printing a web view's page. Ctrl+P opens the desktop's print dialog for the
// page, over the view's window; the dialog does the rest (printers, preview,
// print to a file). A page's own window.print() opens the same dialog only
// when the page itself asks (not a frame of another site: see
// web_extension/page_act_reports.h), in answer to a user action, and not after
// the user has cancelled its dialogs again and again (print_requests.h). The
// window's close box closes the window even while the dialog runs.

#include <webkit2/webkit2.h>

namespace vibrel::platform {

// Adds the action print to the view's browser actions (attach_browser_keys
// first) and answers the page's print requests (keep_page_act_reports first).
void attach_print(WebKitWebView* view);

}  // namespace vibrel::platform
