// The executable's icon group as the window system loads it (LoadImageW on
// the executable's own module, GetIconInfo, GetDIBits), and icons made from
// RGBA pixels for windows.

#include <cstdint>

#include "platform/system/utf16.h"
#include "platform/win32/win32_icon_handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {
namespace {

// Frees a bitmap whose handle this code owns.
struct BitmapDeleter {
  void operator()(HBITMAP bitmap) const noexcept { ::DeleteObject(bitmap); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// Reads `bitmap` as 32-bit BGRA rows, top-down, at width x height.
std::expected<std::vector<std::uint8_t>, Error> read_bitmap(HBITMAP bitmap, std::uint32_t width,
                                                            std::uint32_t height) {
  // Four bytes a pixel: 32 x 32 takes 4096. The cast comes first so that the product is worked out
  // in std::size_t.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  // A negative height asks for the top row first; a positive one would give the rows bottom-up.
  info.bmiHeader.biHeight = -static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return std::unexpected(Error{"cannot create a device context"});
  int lines = ::GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ::DeleteDC(dc);
  // GetDIBits returns the number of rows copied, 0 on failure. Fewer than asked is an error, so a
  // partly filled buffer is never returned.
  if (lines < 0 || static_cast<std::uint32_t>(lines) < height) {
    return std::unexpected(Error{"the icon's bitmap could not be read in full"});
  }
  return pixels;
}

// Holds the icon together with the two bitmaps GetIconInfo made from it, and frees the bitmaps
// when it goes. The caller gives the size to read, as none is kept here.
class ResourceIcon final : public Icon {
 public:
  ResourceIcon(IconHandle icon, BitmapHandle color, BitmapHandle mask)
      : icon_(std::move(icon)), color_(std::move(color)), mask_(std::move(mask)) {}

  // A black-and-white icon has no colour bitmap, so this is to be asked before read_color().
  bool has_color_bitmap() const override { return color_ != nullptr; }
  std::expected<std::vector<std::uint8_t>, Error> read_color(std::uint32_t width,
                                                             std::uint32_t height) override {
    return read_bitmap(color_.get(), width, height);
  }
  std::expected<std::vector<std::uint8_t>, Error> read_mask(std::uint32_t width,
                                                            std::uint32_t height) override {
    return read_bitmap(mask_.get(), width, height);
  }

 private:
  IconHandle icon_;
  BitmapHandle color_;
  BitmapHandle mask_;
};

}  // namespace

IconMetrics Win32Platform::icon_metrics() {
  return {::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
}

std::expected<std::unique_ptr<Icon>, Error> Win32Platform::load_application_icon(int width,
                                                                                 int height) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  if (!module) return std::unexpected(Error{"no module handle for the executable"});
  // Loaded without LR_SHARED, so the icon is this program's own to destroy and not one shared by
  // the system.
  HANDLE loaded =
      ::LoadImageW(module, MAKEINTRESOURCEW(kApplicationIconId), IMAGE_ICON, width, height, 0);
  if (!loaded || loaded == INVALID_HANDLE_VALUE) {
    return std::unexpected(
        Error{"cannot load the application icon: " + windows_error_text(::GetLastError())});
  }
  IconHandle icon(static_cast<HICON>(loaded));
  ICONINFO info{};
  if (!::GetIconInfo(icon.get(), &info)) {
    return std::unexpected(
        Error{"cannot read the application icon: " + windows_error_text(::GetLastError())});
  }
  // GetIconInfo creates both bitmaps anew and leaves it to the caller to delete them, so they are
  // handed to BitmapHandle at once.
  return std::make_unique<ResourceIcon>(std::move(icon), BitmapHandle(info.hbmColor),
                                        BitmapHandle(info.hbmMask));
}

// Returns null for an image without pixels, for a buffer that isn't exactly width x height x 4
// bytes, and when Windows can't make a part. A 16 x 16 image must have 1024 bytes.
IconHandle icon_from_rgba(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return nullptr;
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(image.width);
  // Negative for top-down rows, so that the copy below can go straight through the buffer without
  // turning the image over.
  header.bV5Height = -static_cast<LONG>(image.height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  // The masks apply to each pixel as a little-endian 32-bit number, so its bytes lie in memory as
  // blue, green, red, alpha.
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  BitmapHandle color(::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                        DIB_RGB_COLORS, &bits, nullptr, 0));
  ::ReleaseDC(nullptr, screen);
  if (!color || !bits) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  // Swaps red and blue: 10, 20, 30, 255 becomes 30, 20, 10, 255. Rows of 32-bit pixels have no
  // padding, so one loop serves the whole image.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    out[i] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i];
    out[i + 3] = image.rgba[i + 3];
  }
  // With an alpha channel the mask only has to exist.
  BitmapHandle mask(
      ::CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr));
  if (!mask) return nullptr;
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color.get();
  info.hbmMask = mask.get();
  // CreateIconIndirect copies both bitmaps, so color and mask may be freed on return. If it fails
  // the handle is null.
  return IconHandle(::CreateIconIndirect(&info));
}

}  // namespace vibrel::platform
