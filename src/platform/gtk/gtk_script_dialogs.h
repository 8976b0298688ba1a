#pragma once
// A page's script dialogs (alert, confirm, prompt) in a web view of the gtk
// backend. Only a call the page itself made is shown (a frame of another site
// is refused in the web process: web_extension/page_act_reports.h), in a dialog
// of the program's own, over the view's window, titled with the asking
// origin. From the third dialog in a row each dialog also offers to stop the
// page's dialogs (script_dialog_run.h). The engine keeps its own leave-page
// confirmation, whose text is its own. The window's close box closes the
// window even while a dialog runs.

#include <webkit2/webkit2.h>

namespace vibrel::platform {

// keep_page_act_reports first.
void attach_script_dialogs(WebKitWebView* view);

}  // namespace vibrel::platform
