#pragma once
// The event loop of the main thread: the thread's message queue, with a
// hidden message-only window through which other threads wake it (posted
// tasks) and on which timers fire. Background work goes to the system's
// thread pool.

#include <chrono>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/error.h"
#include "platform/platform.h"
#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

class Win32EventLoop {
 public:
  // On the main thread. Fails when the wake-up window cannot be made.
  static std::expected<std::unique_ptr<Win32EventLoop>, Error> create();
  ~Win32EventLoop();
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  // Runs `ready` first, then dispatches messages until quit(); returns its code.
  int run(std::function<void()> ready);
  // Any thread.
  void post(std::function<void()> task);
  void quit(int exit_code);
  std::unique_ptr<Timer> start_timer(std::chrono::milliseconds delay, std::function<void()> task);

 private:
  class LoopTimer;
  explicit Win32EventLoop(HWND window);
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_posted();
  void fire(UINT_PTR id);

  HWND window_;
  DWORD thread_id_;
  std::mutex mutex_;  // guards posted_ only
  std::deque<std::function<void()>> posted_;
  // Main thread only.
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR next_timer_id_ = 1;
  int exit_code_ = 0;
};

// Runs `work` on a worker thread of the system's thread pool.
void run_in_thread_pool(std::function<void()> work);

}  // namespace vibrel::platform
