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

// The page's own document asked for the local origin's http form. Moving the
// request to the custom scheme in flight makes the engine restart the load in
// another web process, which now and then never finishes; so that request
// fails in place and the view loads the custom-scheme address afresh.
// Parameters: (s uri) in the custom-scheme form.
inline constexpr char kLocalNavigationMessage[] = "vibrel-local-navigation";
inline constexpr char kLocalNavigationFormat[] = "(s)";

}  // namespace vibrel::platform
