#pragma once
// Hands work back to the user-interface thread. The engine may only be
// called there, while answers to pages (bridge replies, local-origin
// responses) are often ready on a worker thread.

#include <functional>
#include <memory>
#include <mutex>

#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

class UiThreadQueue {
 public:
  // On the user-interface thread. Null when its message window cannot be made.
  static std::shared_ptr<UiThreadQueue> create();
  ~UiThreadQueue();
  UiThreadQueue(const UiThreadQueue&) = delete;
  UiThreadQueue& operator=(const UiThreadQueue&) = delete;

  // Any thread: runs `task` on the user-interface thread when its messages are
  // next dispatched; once the queue is closed, lets it go there unrun.
  void post(std::function<void()> task);
  // On the user-interface thread: drops what is queued and what comes later.
  void close();

 private:
  explicit UiThreadQueue(HWND window) : window_(window) {}
  static LRESULT CALLBACK window_procedure(HWND, UINT, WPARAM, LPARAM);

  std::mutex mutex_;  // one post or close at a time
  const HWND window_;
};

}  // namespace vibrel::platform
