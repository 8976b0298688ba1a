#pragma once
// The placement a window opens with, from the one remembered from the last
// run and the monitors there are now.

#include <optional>
#include <span>

#include "platform/logical_size.h"
#include "platform/monitor_area.h"
#include "platform/window_placement.h"

namespace vibrel {

// How much of a window must lie on some monitor for its remembered position
// to be kept: enough to grab its title bar.
inline constexpr double kMinimumVisibleWidth = 100;
inline constexpr double kMinimumVisibleHeight = 40;

// Nothing remembered: `first_size`, placed by the window system. Otherwise the
// remembered size, never below `min_size`; its position kept where enough of
// the window lies on a monitor, else the window is centred on the primary
// monitor (a monitor unplugged since). Without known monitors the window
// system places it.
platform::WindowPlacement fit_window_placement(
    const std::optional<platform::WindowPlacement>& remembered,
    std::span<const platform::MonitorArea> monitors, platform::LogicalSize first_size,
    platform::LogicalSize min_size);

}  // namespace vibrel
