/*
 * Checks how the default window icon is loaded and turned into RGBA pixels. Each row of the table
 * scripts the icon metrics and the answers of a fake icon, and the single parameterised test runs
 * the loader on them and compares the size asked for, the number of mask reads and the resulting
 * image. The mask matters just when the colour bitmap has no alpha at all, and an error on the way
 * leaves no image.
 */
#include "config/default_window_icon.h"

#include <gtest/gtest.h>

#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

using platform::Error;
using Pixels = std::vector<std::uint8_t>;

// An icon as the window system would hand it out, with the answers a case needs.
struct FakeIcon final : platform::Icon {
  bool color = true;
  std::expected<Pixels, Error> color_pixels;
  std::expected<Pixels, Error> mask_pixels;
  // Points at a counter in the test body, because the icon itself is handed over to the loader. It
  // has to be set before read_mask is called.
  int* mask_reads;

  bool has_color_bitmap() const override { return color; }
  std::expected<Pixels, Error> read_color(std::uint32_t, std::uint32_t) override {
    return color_pixels;
  }
  std::expected<Pixels, Error> read_mask(std::uint32_t, std::uint32_t) override {
    ++*mask_reads;
    return mask_pixels;
  }
};

struct IconCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  platform::IconMetrics metrics;
  bool has_icon;
  bool color;
  std::expected<Pixels, Error> color_pixels;  // BGRA
  std::expected<Pixels, Error> mask_pixels;
  // Empty when the load has to fail.
  std::optional<Pixels> expected;  // RGBA
  int expected_mask_reads;
  int expected_size;
};

const Pixels kTwoPixelsAlpha = {1, 2, 3, 0, 4, 5, 6, 200};  // one alpha is non-zero
// With no alpha to go by, the mask decides: a zero mask pixel gives alpha 255, a non-zero one
// gives 0. BGRA {1, 2, 3, 0} under a zero mask becomes RGBA {3, 2, 1, 255}. A pixel beyond the end
// of a short mask keeps alpha 0.
const Pixels kTwoPixelsNoAlpha = {1, 2, 3, 0, 4, 5, 6, 0};

// Copies the pixel constants above while it is initialised, so they have to stay ahead of it in
// this file.
const IconCase kCases[] = {
    {"KeepsItsOwnAlphaAndSwapsToRgba",
     {2, 1},
     true,
     true,
     kTwoPixelsAlpha,
     Pixels{},
     Pixels{3, 2, 1, 0, 6, 5, 4, 200},
     0,
     2},
    {"TakesAlphaFromTheMaskWhenAllAlphaIsZero",
     {2, 1},
     true,
     true,
     kTwoPixelsNoAlpha,
     Pixels{0, 0, 0, 0, 7, 7, 7, 7},
     Pixels{3, 2, 1, 255, 6, 5, 4, 0},
     1,
     2},
    {"ShortMaskOnlyCoversItsPixels",
     {2, 1},
     true,
     true,
     kTwoPixelsNoAlpha,
     Pixels{0, 0, 0, 0},
     Pixels{3, 2, 1, 255, 6, 5, 4, 0},
     1,
     2},
    {"FailingMaskFailsTheLoad",
     {2, 1},
     true,
     true,
     kTwoPixelsNoAlpha,
     std::unexpected(Error{"mask"}),
     std::nullopt,
     1,
     2},
    {"NoIconResource", {32, 32}, false, true, Pixels{}, Pixels{}, std::nullopt, 0, 32},
    {"MonochromeIcon", {32, 32}, true, false, Pixels{}, Pixels{}, std::nullopt, 0, 32},
    {"ShortColourRead",
     {32, 32},
     true,
     true,
     std::unexpected(Error{"short read"}),
     Pixels{},
     std::nullopt,
     0,
     32},
    {"MetricsOfZeroMean32",
     {0, -5},
     true,
     true,
     std::unexpected(Error{"stop here"}),
     Pixels{},
     std::nullopt,
     0,
     32},
};

class DefaultWindowIcon : public testing::TestWithParam<IconCase> {};

TEST_P(DefaultWindowIcon, FollowsTheRules) {
  const IconCase& c = GetParam();
  // Declared before the platform, whose script captures it by reference, so that it outlives the
  // icons counting into it.
  int mask_reads = 0;
  platform::Script script;
  script.icon_metrics = c.metrics;
  if (c.has_icon) {
    script.load_icon = [&](int, int) -> std::expected<std::unique_ptr<platform::Icon>, Error> {
      auto icon = std::make_unique<FakeIcon>();
      icon->color = c.color;
      icon->color_pixels = c.color_pixels;
      icon->mask_pixels = c.mask_pixels;
      icon->mask_reads = &mask_reads;
      return icon;
    };
  }
  platform::ScriptedPlatform platform(std::move(script));

  auto image = load_default_window_icon(platform);

  std::string size = std::to_string(c.expected_size);
  // A width or height of zero or less is replaced by 32, each on its own: metrics {0, -5} ask for
  // "32x32". That row makes the colour read fail, as the requested size is all it is after.
  EXPECT_EQ(platform.calls.back(),
            "load_application_icon " + std::to_string(c.metrics.width > 0 ? c.metrics.width : 32) +
                "x" + std::to_string(c.metrics.height > 0 ? c.metrics.height : 32));
  EXPECT_EQ(mask_reads, c.expected_mask_reads);
  // Has to be an ASSERT, since the pixel comparison below dereferences the expected value whenever
  // an image came back.
  ASSERT_EQ(image.has_value(), c.expected.has_value());
  if (image) {
    EXPECT_EQ(image->rgba, *c.expected);
    EXPECT_EQ(image->width, static_cast<std::uint32_t>(c.metrics.width));
    EXPECT_EQ(image->height, static_cast<std::uint32_t>(c.metrics.height));
  }
}

// The empty first argument leaves out the suite prefix, and the lambda names each test after its
// row instead of its index.
INSTANTIATE_TEST_SUITE_P(, DefaultWindowIcon, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vibrel
