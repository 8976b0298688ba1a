#pragma once
// The find bar of a web view: Ctrl+F opens it above the page, typing searches
// the page (case-insensitive, wrapping round), the bar shows how many matches
// there are, Enter / F3 / Ctrl+G move to the next and Shift+Enter /
// Shift+F3 / Ctrl+Shift+G to the previous, and Esc or its close button
// closes it and gives the focus back to the page.

#include <webkit2/webkit2.h>

namespace vibrel::platform {

// Adds the actions find, find-next and find-previous to the view's browser
// actions (attach_browser_keys first); the bar joins the view's find-bar slot
// the first time one of them is used.
void attach_find_bar(WebKitWebView* view);

}  // namespace vibrel::platform
