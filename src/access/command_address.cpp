/*
 * Splits and builds the "plugin:" addresses that facility commands go by; the views split_address
 * returns point into the caller's text, which must outlive them.
 */
#include "access/command_address.h"

namespace vibrel {

std::optional<FacilityCommand> split_address(std::string_view address) {
  if (!address.starts_with(kPluginPrefix)) return std::nullopt;
  address.remove_prefix(kPluginPrefix.size());
  const auto bar = address.find('|');
  if (bar == std::string_view::npos) return FacilityCommand{address, {}};
  // Later bars stay in the command: "plugin:a|b|c" gives "a" and "b|c".
  return FacilityCommand{address.substr(0, bar), address.substr(bar + 1)};
}

std::string command_address(std::string_view manifest_key, std::string_view command) {
  if (manifest_key.starts_with(kCorePrefix)) manifest_key.remove_prefix(kCorePrefix.size());
  std::string address(kPluginPrefix);
  address += manifest_key;
  address += '|';
  address += command;
  return address;
}

}  // namespace vibrel
