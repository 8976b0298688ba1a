#pragma once
// The message the web-process extension sends to its web view when it has
// cancelled a top-level navigation, so that the view's owner can hand the
// address to the desktop. Parameters: (s uri, b is_redirect).

namespace vibrel::platform {

inline constexpr char kRefusedNavigationMessage[] = "vibrel-refused-navigation";
inline constexpr char kRefusedNavigationFormat[] = "(sb)";

}  // namespace vibrel::platform
