#pragma once
// The scripted backend: an in-process stand-in for the window system and the
// web engine. It records every call in `calls` (one line each, in order) and
// lets a test decide what the system answers and fire window and engine events.

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vibrel::platform {

class ScriptedWebView;

class ScriptedWindow final : public Window {
 public:
  ScriptedWindow(class ScriptedPlatform& platform, WindowAttributes attributes);
  ~ScriptedWindow() override;
  LogicalSize inner_size() const override { return size_; }
  void set_full_screen(bool full_screen) override;
  bool is_full_screen() const override { return full_screen_; }
  void close() override;
  void present() override;
  std::expected<std::unique_ptr<WebView>, Error> create_web_view(EngineContext& context,
                                                                 WebViewConfig config) override;

  // What the program asked for.
  const WindowAttributes& attributes() const { return attributes_; }
  // The web view currently alive in this window, if any.
  ScriptedWebView* web_view() const { return web_view_; }
  // The user asks to resize; the window system keeps the minimum.
  void user_resize(LogicalSize size);
  // The user (or the window system) moves, resizes, maximises or restores the
  // window, and it reports so.
  void user_place(const WindowPlacementChange& change);
  // The user closes the window (close box): it is destroyed.
  void user_close();

 private:
  friend class ScriptedWebView;
  ScriptedPlatform& platform_;
  WindowAttributes attributes_;
  LogicalSize size_;
  bool full_screen_ = false;
  ScriptedWebView* web_view_ = nullptr;
};

class ScriptedWebView final : public WebView {
 public:
  ScriptedWebView(ScriptedPlatform& platform, ScriptedWindow& window, WebViewConfig config);
  ~ScriptedWebView() override;
  const std::string& label() const override { return config_.label; }
  void load_uri(const std::string& uri) override;
  std::string current_uri() const override { return loaded_.empty() ? "" : loaded_.back(); }
  void reload() override;
  void show_program_page(const std::string& html, const std::string& uri) override;
  void end_page_process() override;

  const WebViewConfig& config() const { return config_; }
  const std::vector<std::string>& loaded() const { return loaded_; }
  // The program page shown last (empty when none), and the address it stands in for.
  const std::string& program_page() const { return program_page_; }
  const std::string& program_page_uri() const { return program_page_uri_; }
  bool destroyed() const { return destroyed_; }

 private:
  ScriptedPlatform& platform_;
  ScriptedWindow* window_;
  WebViewConfig config_;
  std::vector<std::string> loaded_;
  std::string program_page_;
  std::string program_page_uri_;
  bool destroyed_ = false;
};

class ScriptedEngineContext final : public EngineContext {
 public:
  ScriptedEngineContext(std::optional<std::filesystem::path> folder,
                        EngineEnvironmentOptions options)
      : folder_(std::move(folder)), options_(std::move(options)) {}
  const std::optional<std::filesystem::path>& user_data_folder() const override { return folder_; }
  const EngineEnvironmentOptions& options() const { return options_; }
  void set_notification_permissions(NotificationPermissions permissions) override {
    notification_permissions_ = std::move(permissions);
  }
  const NotificationPermissions& notification_permissions() const {
    return notification_permissions_;
  }

 private:
  std::optional<std::filesystem::path> folder_;
  EngineEnvironmentOptions options_;
  NotificationPermissions notification_permissions_;
};

// What the system answers. Defaults describe a healthy desktop.
struct Script {
  std::optional<Error> refuse_thread;    // start_thread fails with this
  std::optional<Error> fail_event_loop;  // create_event_loop fails with this
  InstanceRole instance_role = InstanceRole::Primary;
  std::optional<Error> fail_claim_instance;         // claim_instance fails with this
  std::optional<FolderLockError> fail_lock_folder;  // lock_folder fails with this
  // run_in_background keeps the work until run_held_background().
  bool hold_background = false;
  IconMetrics icon_metrics{32, 32};
  // Icon factory: none means "no icon resource in the executable".
  std::function<std::expected<std::unique_ptr<Icon>, Error>(int, int)> load_icon;
  Theme desktop_theme = Theme::Light;
  DpiCallResult dpi_context_v2 = DpiCallResult::Succeeded;
  DpiCallResult dpi_context_v1 = DpiCallResult::Succeeded;
  DpiCallResult dpi_per_monitor = DpiCallResult::Succeeded;
  DpiCallResult dpi_aware = DpiCallResult::Succeeded;
  std::optional<std::filesystem::path> local_app_data =
      std::filesystem::path("/tmp/scripted-localappdata");
  std::string ui_language = "en-US";
  // The engine the stand-in plays: by default the Windows one, whose texts
  // the program's behaviour was first written in.
  WebEngine web_engine = WebEngine::WebView2;
  std::optional<Error> engine_missing;       // available_engine_version fails with this
  std::optional<Error> fail_engine_context;  // create_engine_context fails with this
  std::optional<Error> fail_web_view;        // Window::create_web_view fails with this
  std::optional<Error> fail_window;          // create_window fails with this
  // Runs while the task dialog is "shown"; the dialog ends when it returns.
  std::function<void(const TaskDialog&)> on_task_dialog;
  std::vector<MonitorArea> monitors;      // none: the backend cannot say
  std::map<std::string, PathKind> paths;  // probe_path answers; others are NotFolder
  std::optional<ShellError> fail_open_folder;
  std::optional<ShellError> fail_shell_execute;
  std::array<std::byte, 16> (*random)() = nullptr;  // none: real random bytes
  // Runs on the event loop right after a web view has been created in a window.
  std::function<void(class ScriptedPlatform&, ScriptedWindow&)> on_web_view_created;
};

class ScriptedPlatform final : public Platform {
 public:
  explicit ScriptedPlatform(Script script = {}) : script(std::move(script)) {}

  Script script;
  std::vector<std::string> calls;
  std::vector<ScriptedWindow*> windows;  // alive windows, in creation order
  std::vector<TaskDialog> dialogs;
  std::vector<ShellRequest> shell_requests;
  std::vector<std::pair<std::string, std::vector<std::string>>> folder_selections;
  std::vector<std::size_t> thread_stack_sizes;
  std::vector<std::string> thread_names;

  // Runs every task posted so far (and those they post) on the calling thread.
  void drain();
  // With `script.hold_background`: runs the background work kept so far, in
  // the order it was asked for, on the calling thread. Returns how many ran.
  int run_held_background();
  // A later launch is handed over to this one: posts its window request.
  void another_launch();

  std::expected<std::unique_ptr<ThreadHandle>, Error> start_thread(
      std::string name, std::size_t stack_size, std::function<void()> body) override;
  void random_bytes(std::span<std::byte> out) override;
  IconMetrics icon_metrics() override;
  std::expected<std::unique_ptr<Icon>, Error> load_application_icon(int width, int height) override;
  std::expected<void, Error> create_event_loop() override;
  int run(std::function<void()> ready) override;
  void post(std::function<void()> task) override;
  void quit(int exit_code) override;
  void run_in_background(std::function<void()> work) override;
  std::unique_ptr<Timer> start_timer(std::chrono::milliseconds delay,
                                     std::function<void()> task) override;
  // The timers not yet fired or dropped, in the order they were started.
  std::vector<std::chrono::milliseconds> timer_delays() const;
  // Fires the earliest-started live timer as if its time had come; false when none.
  bool fire_next_timer();
  std::expected<InstanceRole, Error> claim_instance(
      const std::string& application_id, std::function<void()> window_requested) override;
  std::expected<std::unique_ptr<FolderLock>, FolderLockError> lock_folder(
      const std::filesystem::path& folder) override;
  Theme desktop_theme() override;
  DpiCallResult set_dpi_awareness_context(DpiAwarenessContext context) override;
  DpiCallResult set_dpi_awareness_per_monitor() override;
  DpiCallResult set_dpi_aware() override;
  std::optional<std::filesystem::path> local_app_data_folder() override;
  std::string user_default_ui_language() override;
  WebEngine web_engine() const override { return script.web_engine; }
  std::expected<std::string, Error> available_engine_version() override;
  std::expected<std::shared_ptr<EngineContext>, Error> create_engine_context(
      const std::optional<std::filesystem::path>& user_data_folder,
      const EngineEnvironmentOptions& options) override;
  void show_task_dialog(const TaskDialog& dialog) override;
  std::expected<std::unique_ptr<Window>, Error> create_window(WindowAttributes attributes) override;
  std::vector<MonitorArea> monitors() override;
  PathKind probe_path(const std::string& path) override;
  std::expected<std::string, ShellError> full_path(const std::string& path) override;
  std::expected<void, ShellError> open_folder_and_select_items(
      const std::string& folder, const std::vector<std::string>& items) override;
  std::expected<void, ShellError> shell_execute(const ShellRequest& request) override;

 private:
  friend class ScriptedWindow;
  friend class ScriptedWebView;
  void record(std::string call);
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  struct PendingTimer {
    std::chrono::milliseconds delay;
    std::function<void()> task;
    bool live = true;
  };
  std::vector<std::shared_ptr<PendingTimer>> timers_;
  friend class ScriptedTimer;
  std::optional<int> exit_code_;
  int pending_background_ = 0;
  std::deque<std::function<void()>> held_background_;
  std::function<void()> window_requested_;
};

}  // namespace vibrel::platform
