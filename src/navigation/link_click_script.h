#pragma once
// The script every page of the main window gets: a click on a web, mail or
// phone link that asks for a new window (target "_blank", or Ctrl/Shift held)
// is also asked of the host as `open_link`, which no page is granted; the click
// itself stays the engine's.

#include <string>
#include <string_view>

namespace vibrel {

// How the script reaches the page bridge's invoke function, called as
// `<expression>(address, arguments)`. Kept in one place so that it follows the
// bridge's page-global names.
inline constexpr std::string_view kBridgeInvokeExpression = "window.__VIBREL_BRIDGE__.invoke";

std::string link_click_script();

}  // namespace vibrel
