#pragma once
// The notification answers the program remembers, given to the engine's
// profile (SetPermissionState) so that a page sees them before it asks
// (Notification.permission) and the engine lets an allowed site's
// notifications through. An answer forgotten since goes back to the
// engine's default. Without the profile's permission interface (an old
// runtime) nothing is given: every request is asked again.

#include "platform/site_permission_request.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// Gives `view`'s profile the answers of `now`, and takes back those of
// `before` that `now` no longer holds.
void apply_webview2_notification_permissions(ICoreWebView2* view,
                                             const NotificationPermissions& before,
                                             const NotificationPermissions& now);

}  // namespace vibrel::platform
