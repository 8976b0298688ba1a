#pragma once
// The browser's keys and mouse buttons. Each key does a named action of the
// view's action group "browser"; the one table in gtk_browser_keys.cpp holds
// every binding. A key reaches the actions only when the page (or the widget
// with the focus, such as the find bar's entry) has not taken it, and a
// disabled action lets its key through: Esc stops a load only while one runs.
//
// Navigations the actions start (reload, back, forward) take the engine's
// usual road, so the navigation policy judges them like any other.

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <span>

namespace vibrel::platform {

// Puts the view's action group (with reload, stop, back and forward) on its
// view box and binds the table's keys and buttons to it. Call once, after the
// view is in its box.
void attach_browser_keys(WebKitWebView* view);

// Adds a feature's own actions (find, print) to the view's group; their
// activate callbacks get `view` as their data.
void add_browser_actions(WebKitWebView* view, std::span<const GActionEntry> actions);

// The view's action group, for enabling an action or activating one by name.
GActionGroup* browser_actions_of(WebKitWebView* view);

}  // namespace vibrel::platform
