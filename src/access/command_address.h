#pragma once
// How pages name commands: "plugin:" + facility + "|" + command for a facility's
// command, any other text for an application command.

#include <optional>
#include <string>
#include <string_view>

namespace vibrel {

inline constexpr std::string_view kPluginPrefix = "plugin:";
inline constexpr std::string_view kCorePrefix = "core:";

// The bridge's own fetch of channel data; it passes every permission check.
inline constexpr std::string_view kChannelFacility = "__channel__";
inline constexpr std::string_view kChannelFetchCommand = "fetch";
inline constexpr std::string_view kChannelFetchAddress = "plugin:__channel__|fetch";

struct FacilityCommand {
  std::string_view facility;
  std::string_view command;
};

// Splits a "plugin:" address at its first "|"; nothing for an application
// command. An address without "|" names the facility only (empty command).
std::optional<FacilityCommand> split_address(std::string_view address);

// The address a manifest's command is granted under: "core:window" and
// "set_title" give "plugin:window|set_title".
std::string command_address(std::string_view manifest_key, std::string_view command);

}  // namespace vibrel
