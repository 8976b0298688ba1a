/*
 * Checks how split_address takes a command address apart and how command_address builds one from a
 * manifest key and a command.
 */
#include "access/command_address.h"

#include <gtest/gtest.h>

namespace vibrel {
namespace {

TEST(CommandAddress, SplitsAtTheFirstBarAndMapsManifestKeys) {
  struct Case {
    std::string_view address;
    bool facility_command;
    std::string_view facility;
    std::string_view command;
  };
  // Only the first bar splits, so "plugin:window|a|b" keeps "a|b" as its command. A missing bar or
  // an empty facility name still yields a result, while a capital P does not.
  const Case cases[] = {
      {"plugin:launcher|open_link", true, "launcher", "open_link"},
      {"plugin:window|a|b", true, "window", "a|b"},
      {"plugin:window", true, "window", ""},
      {"plugin:|x", true, "", "x"},
      {"version", false, "", ""},
      {"Plugin:window|title", false, "", ""},
      {kChannelFetchAddress, true, kChannelFacility, kChannelFetchCommand},
  };
  for (const auto& c : cases) {
    const auto split = split_address(c.address);
    ASSERT_EQ(split.has_value(), c.facility_command) << c.address;
    if (!split) continue;
    EXPECT_EQ(split->facility, c.facility) << c.address;
    EXPECT_EQ(split->command, c.command) << c.address;
  }
  // The key's "core:" part is left out of the address.
  EXPECT_EQ(command_address("core:window", "set_title"), "plugin:window|set_title");
  EXPECT_EQ(command_address("launcher", "open_link"), "plugin:launcher|open_link");
}

}  // namespace
}  // namespace vibrel
