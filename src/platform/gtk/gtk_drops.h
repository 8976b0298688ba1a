#pragma once
// Drops on a web view of the gtk backend. Nothing dragged onto the window
// reaches the engine or the page: the view takes every drag itself (offering
// only to copy, so a source never deletes what it dragged) and reports it as
// entered, over, dropped (with the local file paths) and left.

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/web_view.h"

namespace vibrel::platform {

void intercept_drops(WebKitWebView* view, std::function<void(const DragEvent&)> report);

}  // namespace vibrel::platform
