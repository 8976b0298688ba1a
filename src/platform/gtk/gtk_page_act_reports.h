#pragma once
// The web process's reports of a page's script dialogs and prints
// (web_extension/page_act_reports.h), kept for the engine's event that follows
// them: the report is sent before the event (though it may be heard after it,
// see await_page_act_report), and a report serves that one event only (a dialog call that returns without asking withdraws it; a
// report goes stale after a few seconds).

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/page_act.h"
#include "platform/web_view.h"

namespace vibrel::platform {

struct PageActReport {
  PageAct act = PageAct::Alert;
  std::string origin;  // of the frame that asks, which is the page's
  UserGesture user_gesture = UserGesture::No;
};

// Starts keeping the reports for `view`.
void keep_page_act_reports(WebKitWebView* view);

// The report of the call behind the engine's event for `act`, taken; none when
// no call reported asking, and the event is then not the page's to have.
std::optional<PageActReport> take_page_act_report(WebKitWebView* view, PageAct act);

// For an event that came before its report: the engine's messages that block
// the page can be handled ahead of the module's report sent just before them,
// while the view waits on the web process. `then` is called with the report
// taken once it arrives, or with none after a few seconds; never when the view
// goes first (what it holds is let go then).
void await_page_act_report(WebKitWebView* view, PageAct act,
                           std::function<void(std::optional<PageActReport>)> then);

}  // namespace vibrel::platform
