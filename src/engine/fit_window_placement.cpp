/*
 * Settles the opening placement in stages: the remembered size is raised to the minimum, then
 * tested at the remembered position against the monitors, and the window is moved to the centre of
 * one only when none shows enough of it.
 */
#include "engine/fit_window_placement.h"

#include <algorithm>

namespace vibrel {
namespace {

using platform::MonitorArea;
using platform::WindowPosition;

bool shows_enough(const WindowPosition& at, platform::LogicalSize size,
                  const MonitorArea& monitor) {
  double left = std::max(at.x, monitor.x);
  double right = std::min(at.x + size.width, monitor.x + monitor.width);
  double top = std::max(at.y, monitor.y);
  double bottom = std::min(at.y + size.height, monitor.y + monitor.height);
  // The overlap is negative when window and monitor lie apart. A window 60 wide needs just its own
  // 60, not 100. On a monitor from 0 to 1920, a window 800 wide at x 1850 shows 70 and fails.
  // Parts on two monitors are not added up.
  return right - left >= std::min(kMinimumVisibleWidth, size.width) &&
         bottom - top >= std::min(kMinimumVisibleHeight, size.height);
}

WindowPosition centred_on(const MonitorArea& monitor, platform::LogicalSize size) {
  // A window larger than the monitor keeps its top-left corner on it.
  return {monitor.x + std::max(0.0, (monitor.width - size.width) / 2),
          monitor.y + std::max(0.0, (monitor.height - size.height) / 2)};
}

}  // namespace

platform::WindowPlacement fit_window_placement(
    const std::optional<platform::WindowPlacement>& remembered,
    std::span<const platform::MonitorArea> monitors, platform::LogicalSize first_size,
    platform::LogicalSize min_size) {
  if (!remembered) return {first_size, std::nullopt, false};
  platform::WindowPlacement placement = *remembered;
  placement.inner_size.width = std::max(placement.inner_size.width, min_size.width);
  placement.inner_size.height = std::max(placement.inner_size.height, min_size.height);
  if (!placement.position || monitors.empty()) {
    placement.position.reset();
    return placement;
  }
  bool visible = std::ranges::any_of(monitors, [&](const MonitorArea& monitor) {
    return shows_enough(*placement.position, placement.inner_size, monitor);
  });
  if (!visible) {
    // With no monitor marked primary the first one serves; the list cannot be empty here.
    auto primary = std::ranges::find_if(monitors, &MonitorArea::primary);
    placement.position =
        centred_on(primary != monitors.end() ? *primary : monitors.front(), placement.inner_size);
  }
  return placement;
}

}  // namespace vibrel
