#pragma once
// How the web-process extension and the UI process speak about the top-level
// navigations the extension does not let through as they are.

namespace vibrel::platform {

// Sent to the web view so that its owner can hand the address to the desktop.
// Parameters: (s uri, b is_redirect).
inline constexpr char kRefusedNavigationMessage[] = "vibrel-refused-navigation";
inline constexpr char kRefusedNavigationFormat[] = "(sb)";

// A refused first request (and one moved to the view, below) is sent here
// instead of being dropped: the engine
// replaces a dropped first request with an empty page, while a load that
// fails leaves the page that was showing. The UI process fails it at once.
inline constexpr char kRefusedNavigationScheme[] = "vibrel-refused";
inline constexpr char kRefusedNavigationUri[] = "vibrel-refused:navigation";

}  // namespace vibrel::platform
