#pragma once
// The desktop's word on the network, from the Network List Manager
// (INetworkListManagerEvents::ConnectivityChanged): whether this computer has
// any connection at all, as the gtk backend's network monitor says. A load
// that failed is then tried again at once when the network comes back. The
// service is optional: where it cannot be reached nothing is told, and the
// retries keep their own pace.

#include <functional>
#include <memory>

#include "platform/win32/webview2_com.h"
// (after windows.h)
#include <ocidl.h>

namespace vibrel::platform {

class Win32NetworkWatch {
 public:
  // Tells `changed` of each change until this goes; null where the desktop
  // cannot say. Its reports come on this thread, between its messages.
  static std::unique_ptr<Win32NetworkWatch> start(std::function<void(bool available)> changed);
  ~Win32NetworkWatch();
  Win32NetworkWatch(const Win32NetworkWatch&) = delete;
  Win32NetworkWatch& operator=(const Win32NetworkWatch&) = delete;

 private:
  Win32NetworkWatch(ComPtr<IConnectionPoint> point, DWORD cookie)
      : point_(std::move(point)), cookie_(cookie) {}
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_;
};

}  // namespace vibrel::platform
