#pragma once
// 8-bit RGBA pixels, rows top-down, packed: rgba.size() == width * height * 4.

#include <cstdint>
#include <vector>

namespace vibrel::platform {

struct RgbaImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

}  // namespace vibrel::platform
