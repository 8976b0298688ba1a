#pragma once
// An icon group as stored in an .ico file, and the choice of the image the
// window system would take for a requested size.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "platform/error.h"

namespace vibrel::platform {

struct IconGroupEntry {
  std::uint32_t width = 0;  // 256 where the directory byte says 0
  std::uint32_t height = 0;
  std::uint16_t bits_per_pixel = 0;
  std::span<const std::uint8_t> image;  // PNG or DIB bytes, inside the group's data
};

std::expected<std::vector<IconGroupEntry>, Error> parse_icon_group(
    std::span<const std::uint8_t> data);

// Exact size first; else the smallest larger image (scaled down); else the
// largest smaller one (scaled up). Ties go to the deeper colour format.
const IconGroupEntry* choose_icon_image(const std::vector<IconGroupEntry>& entries,
                                        std::uint32_t width, std::uint32_t height);

}  // namespace vibrel::platform
