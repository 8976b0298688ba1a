#pragma once
// The seam between the program and the system it runs on. Everything above
// src/platform/ talks to the window system, the web engine and the desktop only
// through this interface. Two backends implement it: gtk (GTK 3 + WebKitGTK,
// the real program) and scripted (an in-process stand-in for tests).
//
// Where the program's behaviour was defined in terms of Windows calls, the
// operation that stands in for them names them:
//   start_thread            CreateThread with an explicit stack size, SetThreadDescription
//   random_bytes            ProcessPrng
//   icon_metrics            GetSystemMetrics(SM_CXICON / SM_CYICON)
//   load_application_icon   GetModuleHandleW(NULL) + LoadImageW(32512, IMAGE_ICON) + GetIconInfo
//   create_event_loop       the event loop and its hidden wake-up window
//   start_timer             SetTimer on the wake-up window
//   claim_instance          CreateMutexW in the session + a message-only window named
//                           after the application, found by later launches (FindWindowExW,
//                           AllowSetForegroundWindow)
//   lock_folder             CreateFileW without sharing on a lock file
//   set_dpi_awareness_*     SetProcessDpiAwarenessContext / SetProcessDpiAwareness /
//   SetProcessDPIAware available_engine_version GetAvailableCoreWebView2BrowserVersionString
//   local_app_data_folder   SHGetKnownFolderPath(FOLDERID_LocalAppData)
//   user_default_ui_language GetUserDefaultUILanguage + LCIDToLocaleName
//   create_engine_context   CreateCoreWebView2EnvironmentWithOptions
//   show_task_dialog        TaskDialogIndirect
//   probe_path              GetFileAttributesW (+ reparse tag)
//   full_path               GetFullPathNameW
//   open_folder_and_select_items  ILCreateFromPathW + SHOpenFolderAndSelectItems
//   shell_execute           ShellExecuteExW

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine_context.h"
#include "platform/engine_environment_options.h"
#include "platform/error.h"
#include "platform/system/folder_lock.h"
#include "platform/icon.h"
#include "platform/monitor_area.h"
#include "platform/shell_request.h"
#include "platform/task_dialog.h"
#include "platform/theme.h"
#include "platform/window.h"

namespace vibrel::platform {

class ThreadHandle {
 public:
  virtual ~ThreadHandle() = default;
  virtual void join() = 0;
};

enum class DpiAwarenessContext { PerMonitorAwareV2, PerMonitorAware };
enum class DpiCallResult { Succeeded, Failed, Unavailable };
enum class PathKind { Folder, NotFolder };
// What became of this launch when it claimed the application's instance.
enum class InstanceRole {
  Primary,     // this process is the application's running instance
  HandedOver,  // one already runs for this user and has been asked for a window
};
// The web engine a backend shows pages with; messages that name the engine
// are worded for it.
enum class WebEngine { WebView2, WebKitGtk };

// A task waiting for its time on the main thread; dropping it cancels the
// task. The task itself may drop its timer.
class Timer {
 public:
  virtual ~Timer() = default;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- threads and process ---------------------------------------------------
  virtual std::expected<std::unique_ptr<ThreadHandle>, Error> start_thread(
      std::string name, std::size_t stack_size, std::function<void()> body) = 0;
  virtual void random_bytes(std::span<std::byte> out) = 0;

  // --- the executable's icon -------------------------------------------------
  virtual IconMetrics icon_metrics() = 0;
  virtual std::expected<std::unique_ptr<Icon>, Error> load_application_icon(int width,
                                                                            int height) = 0;

  // --- event loop -------------------------------------------------------------
  virtual std::expected<void, Error> create_event_loop() = 0;
  // Takes over the calling thread: calls `ready` once the loop runs, then
  // dispatches until quit(); returns the exit code.
  virtual int run(std::function<void()> ready) = 0;
  // Any thread: runs `task` on the main thread, soon.
  virtual void post(std::function<void()> task) = 0;
  virtual void quit(int exit_code) = 0;
  // Runs `work` on a worker thread of the background task pool.
  virtual void run_in_background(std::function<void()> work) = 0;
  // Main thread: runs `task` on the main thread once `delay` has passed,
  // unless the timer has been dropped by then.
  virtual std::unique_ptr<Timer> start_timer(std::chrono::milliseconds delay,
                                             std::function<void()> task) = 0;

  // --- the running instance ---------------------------------------------------
  // Makes this process the one running instance of `application_id` for this
  // user, or hands the launch over to the instance already running, which is
  // then asked for a window. In the primary, `window_requested` runs on the
  // main thread each time a later launch is handed over. Where the desktop
  // offers no way to find the running instance, every launch is Primary.
  virtual std::expected<InstanceRole, Error> claim_instance(
      const std::string& application_id, std::function<void()> window_requested) = 0;
  // Holds `folder` for this process until the lock is dropped (folder_lock.h).
  virtual std::expected<std::unique_ptr<FolderLock>, FolderLockError> lock_folder(
      const std::filesystem::path& folder) = 0;

  // --- desktop ----------------------------------------------------------------
  virtual Theme desktop_theme() = 0;
  virtual DpiCallResult set_dpi_awareness_context(DpiAwarenessContext context) = 0;
  virtual DpiCallResult set_dpi_awareness_per_monitor() = 0;
  virtual DpiCallResult set_dpi_aware() = 0;
  virtual std::optional<std::filesystem::path> local_app_data_folder() = 0;
  virtual std::string user_default_ui_language() = 0;

  // --- web engine ---------------------------------------------------------------
  virtual WebEngine web_engine() const = 0;
  virtual std::expected<std::string, Error> available_engine_version() = 0;
  virtual std::expected<std::shared_ptr<EngineContext>, Error> create_engine_context(
      const std::optional<std::filesystem::path>& user_data_folder,
      const EngineEnvironmentOptions& options) = 0;
  // Blocks (the event loop keeps running) until the dialog is dismissed.
  virtual void show_task_dialog(const TaskDialog& dialog) = 0;

  // --- windows ----------------------------------------------------------------
  virtual std::expected<std::unique_ptr<Window>, Error> create_window(
      WindowAttributes attributes) = 0;
  // The desktop's monitors, the primary one marked. None where the backend
  // cannot say: windows are then placed by the window system alone.
  virtual std::vector<MonitorArea> monitors() { return {}; }

  // --- desktop shell ----------------------------------------------------------
  virtual PathKind probe_path(const std::string& path) = 0;
  virtual std::expected<std::string, ShellError> full_path(const std::string& path) = 0;
  virtual std::expected<void, ShellError> open_folder_and_select_items(
      const std::string& folder, const std::vector<std::string>& items) = 0;
  virtual std::expected<void, ShellError> shell_execute(const ShellRequest& request) = 0;
};

// Runs `work` on a worker thread, then `then(result)` on the main thread.
template <typename Work, typename Then>
void run_in_background(Platform& platform, Work work, Then then) {
  platform.run_in_background([&platform, work = std::move(work), then = std::move(then)]() mutable {
    auto result = work();
    platform.post([then = std::move(then), result = std::move(result)]() mutable {
      then(std::move(result));
    });
  });
}

}  // namespace vibrel::platform
