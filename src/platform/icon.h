#pragma once
// An icon the window system loaded from the executable's icon group, read back
// as 32-bit BGRA bitmaps (rows top-down), the way the window system hands
// icon bitmaps out.

#include <cstdint>
#include <expected>
#include <vector>

#include "platform/error.h"

namespace vibrel::platform {

struct IconMetrics {
  int width = 0;  // may be 0 or negative when the system does not say
  int height = 0;
};

class Icon {
 public:
  virtual ~Icon() = default;
  virtual bool has_color_bitmap() const = 0;
  // Reads a bitmap at width x height; fails when fewer than `height` lines come back.
  virtual std::expected<std::vector<std::uint8_t>, Error> read_color(std::uint32_t width,
                                                                     std::uint32_t height) = 0;
  virtual std::expected<std::vector<std::uint8_t>, Error> read_mask(std::uint32_t width,
                                                                    std::uint32_t height) = 0;
};

}  // namespace vibrel::platform
