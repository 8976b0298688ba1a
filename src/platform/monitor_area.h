#pragma once
// A monitor's place on the desktop, in device-independent pixels
// (EnumDisplayMonitors + GetMonitorInfoW on Windows).

namespace vibrel::platform {

struct MonitorArea {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool primary = false;
};

}  // namespace vibrel::platform
