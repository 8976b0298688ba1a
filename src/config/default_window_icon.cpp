/*
 * Fetches the application icon through the platform and turns its pixels into an RGBA image. The
 * inner function reports each failing step as an error, and the public one reduces that to an
 * empty result. Transparency is settled first, from the icon's mask if need be, and the colour
 * channels are reordered last.
 */
#include "config/default_window_icon.h"

#include <algorithm>
#include <cstdint>

namespace vibrel {
namespace {

constexpr int kFallbackIconSize = 32;

std::expected<platform::RgbaImage, platform::Error> load(platform::Platform& platform) {
  // A zero or negative metric falls back to 32, for width and height separately.
  platform::IconMetrics metrics = platform.icon_metrics();
  auto width = static_cast<std::uint32_t>(metrics.width > 0 ? metrics.width : kFallbackIconSize);
  auto height = static_cast<std::uint32_t>(metrics.height > 0 ? metrics.height : kFallbackIconSize);

  auto icon = platform.load_application_icon(static_cast<int>(width), static_cast<int>(height));
  if (!icon) return std::unexpected(icon.error());
  if (!(*icon)->has_color_bitmap()) {
    return std::unexpected(platform::Error{kMonochromeIconsNotSupported});
  }
  auto pixels = (*icon)->read_color(width, height);
  if (!pixels) return std::unexpected(pixels.error());
  std::vector<std::uint8_t>& rgba = *pixels;

  // Icons without any alpha carry their transparency in the mask instead.
  bool no_alpha = true;
  // Alpha is every fourth byte, starting at 3; a single non-zero one means the icon's own alpha is
  // kept.
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 0) {
      no_alpha = false;
      break;
    }
  }
  if (no_alpha) {
    auto mask = (*icon)->read_mask(width, height);
    if (!mask) return std::unexpected(mask.error());
    // The mask also has four bytes per pixel; the smaller buffer sets the count, so neither is
    // overrun.
    std::size_t pixels_both = std::min(rgba.size(), mask->size()) / 4;
    for (std::size_t i = 0; i < pixels_both; ++i) {
      // Mask value 0 means opaque; anything else makes the pixel transparent.
      rgba[i * 4 + 3] = (*mask)[i * 4] == 0 ? 255 : 0;
    }
  }
  // Swaps the first and third byte of each pixel, turning blue-first order into RGBA.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  return platform::RgbaImage{std::move(rgba), width, height};
}

}  // namespace

std::optional<platform::RgbaImage> load_default_window_icon(platform::Platform& platform) {
  auto image = load(platform);
  if (!image) return std::nullopt;
  return std::move(*image);
}

}  // namespace vibrel
