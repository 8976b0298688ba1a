#pragma once
// Which frame asks for a site permission request of a web view, from the
// reports of the web-process module (web_extension/site_permission_askers.h):
// each open call of a way of asking names the origin of its document, from
// just before it asks until it has settled.
//
// A request takes the oldest open report of its kind, and only when every
// open report of that kind names one origin; a request with none, or with
// reports of different origins open at once, cannot be attributed and is
// refused by the caller. A report serves one request, and goes when its call
// settles even if no request came (a call that failed before asking), or when
// the view's main frame commits a new page.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace vibrel::platform {

// Starts keeping the reports `view` receives.
void follow_site_permission_askers(WebKitWebView* view);

// The serialised security origin of the frame behind `request` ("null" when
// opaque); empty when the request cannot be attributed.
std::string take_site_permission_asker(WebKitWebView* view, WebKitPermissionRequest* request);

// The same, handed to `then`. A paste keeps the page waiting on the engine,
// and the engine's request for it can be heard before the report sent just
// ahead of it (see gtk_report_waiters.h): when no report of its kind is open
// yet, it waits a few seconds for one (none can come from another call of the
// page meanwhile). Any other request is taken at once.
void await_site_permission_asker(WebKitWebView* view, WebKitPermissionRequest* request,
                                 std::function<void(std::string)> then);

}  // namespace vibrel::platform
