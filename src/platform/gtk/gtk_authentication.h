#pragma once
// Requests for a user name and password (HTTP authentication) in a web view of
// the gtk backend, in place of the engine's own login dialog. Which requests
// the user is asked about is authentication_gate.h's rule: the protected
// resource's origin (the request's security origin) against the top page's
// (the view's address); the rest are cancelled, which cancels their load
// (a frame stays empty, a page load leaves the page shown before). Client
// certificates and server trust are never asked about.
//
// The dialog is a window of the program's own over the view's window, named by
// the host alone. It ignores every key and click for kPromptAnswerDelay after
// it appears or moves, so that a key the user meant for the page (the Enter
// ending a message) cannot send anything. Esc and its close box cancel. It is
// withdrawn, the request cancelled, when the engine gives up the request (its
// frame went), when the main frame starts or shows another page, when the
// page's process ends and when the view goes.

#include <webkit2/webkit2.h>

namespace vibrel::platform {

void attach_authentication(WebKitWebView* view);

}  // namespace vibrel::platform
