#pragma once
// Notifications of the pages, sent as the program's own: through the
// desktop's notification service under the application's id (GNotification),
// so the desktop shows them with the program's name and icon and groups them
// with it. Clicking one brings its window to the front and runs the page's
// click handler. Without a registered application (no session bus) the engine
// shows them itself.

#include <webkit2/webkit2.h>

namespace vibrel::platform {

void send_notifications_as_application(WebKitWebView* view);

}  // namespace vibrel::platform
