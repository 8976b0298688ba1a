/*
 * Checks the icon group parser on the application's own icon file, found through
 * VIBREL_ICON_GROUP, and on damaged bytes written by hand. Each parsed entry carries its size, its
 * depth and the bytes of its image, and choose_icon_image() picks one entry for a requested size.
 */
#include "platform/icon_group.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vibrel::platform {
namespace {

// A file that cannot be opened gives an empty vector, which the parser rejects.
std::vector<std::uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IconGroup, TheApplicationIconHasSixRgbaPngImages) {
  auto data = read_file(VIBREL_ICON_GROUP);
  auto entries = parse_icon_group(data);
  ASSERT_TRUE(entries.has_value()) << entries.error().description;
  const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 256};
  ASSERT_EQ(entries->size(), std::size(sizes));
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const auto& entry = (*entries)[i];
    EXPECT_EQ(entry.width, sizes[i]);
    EXPECT_EQ(entry.height, sizes[i]);
    EXPECT_EQ(entry.bits_per_pixel, 32);
    // Index 25 is the highest one read below, so 26 bytes must be there.
    ASSERT_GE(entry.image.size(), 26u);
    EXPECT_EQ(entry.image[0], 0x89);  // PNG signature
    EXPECT_EQ(entry.image[1], 'P');
    EXPECT_EQ(entry.image[25], 6) << "PNG colour type must be RGBA";
  }
}

TEST(IconGroup, ChoosesTheImageTheWindowSystemWould) {
  auto data = read_file(VIBREL_ICON_GROUP);
  auto entries = parse_icon_group(data).value();
  // The smallest image that is large enough wins: 20 takes 24 and 100 takes 256. Beyond the
  // largest, 512 falls back to 256.
  struct Case {
    std::uint32_t requested;
    std::uint32_t chosen;
  } cases[] = {{32, 32}, {16, 16}, {20, 24}, {40, 48}, {100, 256}, {512, 256}, {8, 16}};
  for (const auto& c : cases) {
    const IconGroupEntry* entry = choose_icon_image(entries, c.requested, c.requested);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, c.chosen) << "requested " << c.requested;
  }
}

TEST(IconGroup, RejectsDamagedGroups) {
  // The last group is 22 bytes long, a 6-byte header and a 16-byte entry, and its entry claims 255
  // bytes from offset 22, where the data ends.
  std::vector<std::vector<std::uint8_t>> damaged = {
      {},
      {0, 0, 2, 0, 1, 0},  // a cursor group, not icons
      {0, 0, 1, 0, 1, 0},  // directory missing
      {0, 0,  1, 0,    1, 0, 16, 16, 0, 0, 1,
       0, 32, 0, 0xFF, 0, 0, 0,  22, 0, 0, 0},  // image past the end
  };
  for (const auto& data : damaged) EXPECT_FALSE(parse_icon_group(data).has_value());
}

}  // namespace
}  // namespace vibrel::platform
