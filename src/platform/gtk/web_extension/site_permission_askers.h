#pragma once
// How the web-process extension tells the UI process which frame asks for a
// site permission. The engine's permission request names neither the frame nor
// its origin, so every document's ways of asking (Notification.requestPermission,
// the geolocation calls, getUserMedia and getDisplayMedia, clipboard reads)
// report the address of the frame they are called in, just before they ask.
// The view takes the newest report of the same kind for the request that
// follows; a request without one is the page's own.

namespace vibrel::platform {

// Sent to the web view. Parameters: (s kind, s frame_uri); the kind is one of
// the names below.
inline constexpr char kSitePermissionAskerMessage[] = "vibrel-site-permission-asker";
inline constexpr char kSitePermissionAskerFormat[] = "(ss)";

inline constexpr char kAskerNotifications[] = "notifications";
inline constexpr char kAskerLocation[] = "geolocation";
inline constexpr char kAskerMedia[] = "media";  // camera, microphone, screen
inline constexpr char kAskerClipboard[] = "clipboard";

// In the web process: wraps the ways of asking in every document of every page
// as its window object is made, before any script of the page runs.
void report_site_permission_askers();

}  // namespace vibrel::platform
