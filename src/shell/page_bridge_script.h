#pragma once
// The script that gives every page its side of the bridge: a read-only flag
// saying the page runs inside the application, and a read-only bridge object
// whose `invoke(cmd, args)` posts {key, cmd, args} as JSON text to the host's
// message channel and returns a promise of the host's answer. A refusal reaches
// the page as the refusal text itself.

#include <string>
#include <string_view>

namespace vibrel {

inline constexpr std::string_view kAppFlagName = "__VIBREL_ISAPP__";
inline constexpr std::string_view kBridgeObjectName = "__VIBREL_BRIDGE__";
// The script message channel the platform registers for bridge calls.
inline constexpr std::string_view kBridgeChannelName = "vibrel";

// Renders the script for this run's invoke key. It touches no DOM and uses
// only built-ins it captured itself, so it runs before the page's own scripts
// and later changes to page globals do not reach it.
std::string page_bridge_script(std::string_view invoke_key);

}  // namespace vibrel
