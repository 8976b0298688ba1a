#pragma once
// The notice over a web view's content while a page takes the whole screen or
// the pointer (screen_notice.h): "<site> is full screen — press Esc to exit",
// or the pointer's, for kScreenNoticeTime. The site is the one of the document
// that asked, from the web process's reports (web_extension/
// screen_holder_reports.h): for full screen the deepest document holding a
// fullscreen element, so a frame the page let go full screen is named as
// itself. When no report has come a moment after the view went full screen,
// the page's own site is named.
//
// The notice lies in the view's overlay, centred at the top; it takes neither
// the keyboard nor clicks, which go on to the page, and Esc with them.

#include <webkit2/webkit2.h>

namespace vibrel::platform {

// Follows the reports of `view`, which sits in its view box.
void attach_full_screen_notice(WebKitWebView* view);

// The view has entered or left full screen (its enter-fullscreen and
// leave-fullscreen, whoever handles them).
void full_screen_notice_changed(WebKitWebView* view, bool full_screen);

}  // namespace vibrel::platform
