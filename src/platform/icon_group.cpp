/*
 * Turns an icon directory into entries that borrow the caller's bytes, then picks from them the
 * image that best suits a requested size.
 */
#include "platform/icon_group.h"

namespace vibrel::platform {
namespace {

// Reads little-endian and checks no bounds, so callers must first make sure the bytes exist.
std::uint32_t read_u16(std::span<const std::uint8_t> d, std::size_t at) {
  return d[at] | (d[at + 1] << 8);
}
std::uint32_t read_u32(std::span<const std::uint8_t> d, std::size_t at) {
  return read_u16(d, at) | (read_u16(d, at + 2) << 16);
}

}  // namespace

std::expected<std::vector<IconGroupEntry>, Error> parse_icon_group(
    std::span<const std::uint8_t> data) {
  if (data.size() < 6 || read_u16(data, 0) != 0 || read_u16(data, 2) != 1) {
    return std::unexpected(Error{"not an icon group"});
  }
  std::size_t count = read_u16(data, 4);
  if (data.size() < 6 + 16 * count) return std::unexpected(Error{"truncated icon directory"});
  std::vector<IconGroupEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = 6 + 16 * i;
    std::uint32_t size = read_u32(data, at + 8);
    std::uint32_t offset = read_u32(data, at + 12);
    // Testing the offset first keeps the subtraction from wrapping: in 100 bytes, offset 90 with
    // size 20 fails because only 10 remain.
    if (offset > data.size() || size > data.size() - offset) {
      return std::unexpected(Error{"icon image outside the group"});
    }
    entries.push_back(IconGroupEntry{
        data[at] == 0 ? 256u : data[at], data[at + 1] == 0 ? 256u : data[at + 1],
        static_cast<std::uint16_t>(read_u16(data, at + 6)), data.subspan(offset, size)});
  }
  return entries;
}

const IconGroupEntry* choose_icon_image(const std::vector<IconGroupEntry>& entries,
                                        std::uint32_t width, std::uint32_t height) {
  const IconGroupEntry* best = nullptr;
  auto better = [&](const IconGroupEntry& a, const IconGroupEntry& b) {
    bool a_fits = a.width >= width && a.height >= height;
    bool b_fits = b.width >= width && b.height >= height;
    if (a_fits != b_fits) return a_fits;
    // For a 32x32 request, 48x48 beats 256x256 as both fit, while 24x24 beats 16x16 as neither
    // does.
    if (a.width != b.width) return a_fits ? a.width < b.width : a.width > b.width;
    return a.bits_per_pixel > b.bits_per_pixel;
  };
  for (const auto& entry : entries) {
    // On a full tie the earlier entry stays. An empty list gives null; otherwise the result points
    // into the caller's vector and must not outlive it.
    if (!best || better(entry, *best)) best = &entry;
  }
  return best;
}

}  // namespace vibrel::platform
