/*
 * Puts the desktop's services behind the one Platform interface, so that a caller can work through
 * virtual calls alone. The object keeps what has to last from one call to the next: the thread
 * pool, the registered application, the exit code and the state of the loop. Many of the calls
 * that can fail answer with std::expected, so a caller has to test the result before using the
 * value.
 */
#pragma once
// The gtk backend: GTK 3 for windows and the event loop, WebKitGTK 4.1 for the
// web engine, GIO for the desktop's handlers.

#include <gio/gio.h>
#include <glib.h>

#include <atomic>
#include <memory>
#include <optional>

#include "platform/gtk/make_gtk_platform.h"
#include "platform/platform.h"

namespace vibrel::platform {

// Can be neither copied nor moved: the unique_ptr member rules out a copy, and the declared
// destructor keeps a move from being generated. Callbacks such as activated take the object's
// address as their data, so that address has to stay put.
class GtkPlatform final : public Platform {
 public:
  explicit GtkPlatform(DesktopNames names);
  ~GtkPlatform() override;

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
  WebEngine web_engine() const override { return WebEngine::WebKitGtk; }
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
  // Static because GLib calls back through a plain C function pointer; the object comes in as the
  // last argument.
  static void activated(GApplication* application, gpointer self);

  DesktopNames names_;
  GThreadPool* pool_ = nullptr;
  GApplication* instance_ = nullptr;  // registered on the session bus, when there is one
  std::function<void()> window_requested_;
  int exit_code_ = 0;
  bool loop_running_ = false;
  // The desktop's colour-scheme setting, read in the background from the start.
  std::unique_ptr<ThreadHandle> gnome_setting_reader_;
  // Atomic so that one thread can set it while another reads it, and shared so that it lives until
  // its last holder lets go. Members are destroyed in reverse order, so this reference goes before
  // the reader's handle above.
  std::shared_ptr<std::atomic<bool>> gnome_prefers_dark_;
};

}  // namespace vibrel::platform
