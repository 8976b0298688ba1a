// The executable's icon group: embedded at build time from icons/icon.ico and
// handed out the way the window system hands out icon bitmaps (BGRA, top-down,
// with the mask derived from the alpha channel).

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <span>

#include "platform/gtk/gtk_platform.h"
#include "platform/icon_group.h"

extern "C" const unsigned char vibrel_icon_group[];
extern "C" const unsigned long vibrel_icon_group_size;

namespace vibrel::platform {
namespace {

// Owns one reference to the decoded image and scales it afresh on each read. The constructor takes
// over the caller's reference rather than adding its own.
class PixbufIcon final : public Icon {
 public:
  explicit PixbufIcon(GdkPixbuf* pixbuf) : pixbuf_(pixbuf) {}
  ~PixbufIcon() override { g_object_unref(pixbuf_); }

  bool has_color_bitmap() const override { return true; }

  std::expected<std::vector<std::uint8_t>, Error> read_color(std::uint32_t width,
                                                             std::uint32_t height) override {
    return read(width, height, false);
  }
  std::expected<std::vector<std::uint8_t>, Error> read_mask(std::uint32_t width,
                                                            std::uint32_t height) override {
    return read(width, height, true);
  }

 private:
  std::expected<std::vector<std::uint8_t>, Error> read(std::uint32_t width, std::uint32_t height,
                                                       bool mask) {
    // Four bytes a pixel with no row padding: 32 by 32 gives 4096 bytes. Widening before the
    // multiplication keeps large sizes from wrapping at 32 bits, and the mask's fourth byte stays
    // at this zero fill.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4, 0);
    // gdk-pixbuf needs both sides above zero to scale; a zero side yields the empty buffer.
    if (width == 0 || height == 0) return out;
    g_autoptr(GdkPixbuf) scaled = gdk_pixbuf_scale_simple(
        pixbuf_, static_cast<int>(width), static_cast<int>(height), GDK_INTERP_BILINEAR);
    if (!scaled) return std::unexpected(Error{"cannot scale the icon"});
    // The loop below steps four bytes and reads alpha at p[3], so an image without alpha gets an
    // opaque channel first. The extra reference lets both autoptrs release their own.
    g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_get_has_alpha(scaled)
                                    ? GDK_PIXBUF(g_object_ref(scaled))
                                    : gdk_pixbuf_add_alpha(scaled, FALSE, 0, 0, 0);
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
    // Source rows may be padded past width * 4, so they are stepped by the stride.
    int stride = gdk_pixbuf_get_rowstride(rgba);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const guchar* p = pixels + y * stride + x * 4;
        std::uint8_t* o = out.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        if (mask) {
          // Only alpha 0 counts as transparent: alpha 1 already gives 0x00.
          std::uint8_t v = p[3] == 0 ? 0xFF : 0x00;  // set where transparent
          o[0] = o[1] = o[2] = v;
        } else {
          // gdk-pixbuf keeps RGBA; swapping red and blue gives BGRA.
          o[0] = p[2];
          o[1] = p[1];
          o[2] = p[0];
          o[3] = p[3];
        }
      }
    }
    return out;
  }

  GdkPixbuf* pixbuf_;
};

}  // namespace

IconMetrics GtkPlatform::icon_metrics() {
  // The unscaled size of a large window icon; GDK scales windows itself.
  return {32, 32};
}

std::expected<std::unique_ptr<Icon>, Error> GtkPlatform::load_application_icon(int width,
                                                                               int height) {
  auto entries = parse_icon_group(std::span<const std::uint8_t>(
      vibrel_icon_group, static_cast<std::size_t>(vibrel_icon_group_size)));
  if (!entries) return std::unexpected(entries.error());
  const IconGroupEntry* entry = choose_icon_image(*entries, static_cast<std::uint32_t>(width),
                                                  static_cast<std::uint32_t>(height));
  if (!entry) return std::unexpected(Error{"the icon group is empty"});
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
  g_autoptr(GError) error = nullptr;
  // Closing tells the loader that the data has ended, which is when a truncated image can fail, so
  // the pixbuf is asked for only after both calls succeed.
  if (!gdk_pixbuf_loader_write(loader, entry->image.data(), entry->image.size(), &error) ||
      !gdk_pixbuf_loader_close(loader, &error)) {
    return std::unexpected(Error{error ? error->message : "cannot decode the icon"});
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (!pixbuf) return std::unexpected(Error{"cannot decode the icon"});
  // The loader owns its pixbuf and is released on return; the reference added here is the one
  // PixbufIcon gives back.
  return std::make_unique<PixbufIcon>(GDK_PIXBUF(g_object_ref(pixbuf)));
}

}  // namespace vibrel::platform
