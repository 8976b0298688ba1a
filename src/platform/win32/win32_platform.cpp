/*
 * Ties the platform interface to its Win32 parts by forwarding calls to the event loop, the thread
 * pool, the instance claim and the window factory. create_event_loop has to succeed before run,
 * post, quit or start_timer, which use loop_ without a check. It also sets up COM on the calling
 * thread, whose id it records as the main thread's.
 */
#include "platform/win32/win32_platform.h"

#include <objbase.h>

#include "platform/system/utf16.h"
#include "platform/win32/win32_guard.h"
#include "platform/win32/win32_hresult_text.h"
#include "platform/win32/win32_window.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {

Win32Platform::Win32Platform() = default;
Win32Platform::~Win32Platform() = default;

std::expected<void, Error> Win32Platform::create_event_loop() {
  // Windows, the dialogs, the shell and the engine all want the main thread
  // in a single-threaded apartment.
  HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // RPC_E_CHANGED_MODE means this thread already has COM in another threading mode; startup goes
  // on with that one.
  if (FAILED(com) && com != RPC_E_CHANGED_MODE) {
    return std::unexpected(Error{"cannot initialise COM: " + hresult_text(com)});
  }
  auto loop = Win32EventLoop::create();
  if (!loop) return std::unexpected(loop.error());
  loop_ = std::move(*loop);
  main_thread_ = ::GetCurrentThreadId();
  return {};
}

int Win32Platform::run(std::function<void()> ready) { return loop_->run(std::move(ready)); }

void Win32Platform::post(std::function<void()> task) { loop_->post(std::move(task)); }

void Win32Platform::quit(int exit_code) { loop_->quit(exit_code); }

void Win32Platform::run_in_background(std::function<void()> work) {
  run_in_thread_pool(std::move(work));
}

std::unique_ptr<Timer> Win32Platform::start_timer(std::chrono::milliseconds delay,
                                                  std::function<void()> task) {
  return loop_->start_timer(delay, std::move(task));
}

std::expected<InstanceRole, Error> Win32Platform::claim_instance(
    const std::string& application_id, std::function<void()> window_requested) {
  auto instance = claim_win32_instance(application_id, std::move(window_requested));
  if (!instance) return std::unexpected(instance.error());
  // Only the primary gets a claim. Dropping it here would close the mutex and the window, and
  // later launches could no longer find this one.
  if (instance->claim) instance_ = std::move(instance->claim);
  return instance->role;
}

std::expected<std::unique_ptr<Window>, Error> Win32Platform::create_window(
    WindowAttributes attributes) {
  return create_win32_window(std::move(attributes));
}

std::unique_ptr<Platform> make_win32_platform() { return std::make_unique<Win32Platform>(); }

}  // namespace vibrel::platform
