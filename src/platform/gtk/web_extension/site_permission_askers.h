#pragma once
// How the web-process extension tells the UI process which frame asks for a
// site permission. The engine's permission request names neither the frame nor
// its origin, so every document's ways of asking (Notification.requestPermission,
// PushManager.subscribe, the geolocation calls, getUserMedia and getDisplayMedia,
// clipboard reads, execCommand("paste")) report the security origin of the
// document they belong to (frame_origin.h) just before they ask, and report
// again once the call has settled, whether it asked or failed before asking.
//
// The view takes a report for the one request of its kind that follows it,
// while the call is open; a request it cannot match to exactly one asking
// origin is refused.

namespace vibrel::platform {

// Sent to the web view as a call asks. Parameters: (s kind, s origin, t call);
// the kind is one of the names below, the origin serialised ("null" when
// opaque), the call a number that tells this call from the page's others.
inline constexpr char kSitePermissionAskerMessage[] = "vibrel-site-permission-asker";
inline constexpr char kSitePermissionAskerFormat[] = "(sst)";

// Sent to the web view when the call has settled (answered, failed, thrown).
// Parameters: (t call).
inline constexpr char kSitePermissionAskedMessage[] = "vibrel-site-permission-asked";
inline constexpr char kSitePermissionAskedFormat[] = "(t)";

inline constexpr char kAskerNotifications[] = "notifications";
inline constexpr char kAskerLocation[] = "geolocation";
inline constexpr char kAskerMedia[] = "media";  // camera, microphone, screen
inline constexpr char kAskerClipboard[] = "clipboard";

// In the web process: wraps the ways of asking in every document of every page
// as its window object is made, before any script of the page runs.
void report_site_permission_askers();

}  // namespace vibrel::platform
