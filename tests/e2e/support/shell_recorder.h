/*
 * Wraps another platform behind the same interface, so that code under test can be given the
 * recorder without knowing it. A test runs that code, then reads executed() for the full requests
 * or opened() for their files alone, and calls clear() when only later requests matter. The list
 * has no lock, so recording and reading must not overlap across threads.
 */
#pragma once
// A platform that is the real one in every respect except the desktop shell:
// requests to open something are recorded and answered as successful, and
// nothing is opened. For tests of the roads that end in a hand-off.

#include <string>
#include <vector>

#include "platform/platform.h"

namespace vibrel::e2e {

class ShellRecorder final : public platform::Platform {
 public:
  // Only a reference is kept, so the real platform must outlive the recorder.
  explicit ShellRecorder(platform::Platform& real) : real_(real) {}

  // Gives the live list, not a copy: a later hand-off or clear() changes it and can invalidate
  // references to its elements.
  const std::vector<platform::ShellRequest>& executed() const { return executed_; }
  // The files of the recorded requests, in order.
  std::vector<std::string> opened() const;
  // Drops the record only; the real platform is not told.
  void clear() { executed_.clear(); }

  std::expected<std::unique_ptr<platform::ThreadHandle>, platform::Error> start_thread(
      std::string name, std::size_t stack_size, std::function<void()> body) override;
  void random_bytes(std::span<std::byte> out) override;
  platform::IconMetrics icon_metrics() override;
  std::expected<std::unique_ptr<platform::Icon>, platform::Error> load_application_icon(
      int width, int height) override;
  std::expected<void, platform::Error> create_event_loop() override;
  int run(std::function<void()> ready) override;
  void post(std::function<void()> task) override;
  void quit(int exit_code) override;
  void run_in_background(std::function<void()> work) override;
  std::unique_ptr<platform::Timer> start_timer(std::chrono::milliseconds delay,
                                               std::function<void()> task) override;
  std::expected<platform::InstanceRole, platform::Error> claim_instance(
      const std::string& application_id, std::function<void()> window_requested) override;
  std::expected<std::unique_ptr<platform::FolderLock>, platform::FolderLockError> lock_folder(
      const std::filesystem::path& folder) override;
  platform::Theme desktop_theme() override;
  platform::DpiCallResult set_dpi_awareness_context(platform::DpiAwarenessContext context) override;
  platform::DpiCallResult set_dpi_awareness_per_monitor() override;
  platform::DpiCallResult set_dpi_aware() override;
  std::optional<std::filesystem::path> local_app_data_folder() override;
  std::string user_default_ui_language() override;
  // Reports the real platform's engine, so code that branches on it takes the same road as without
  // the recorder.
  platform::WebEngine web_engine() const override { return real_.web_engine(); }
  std::expected<std::string, platform::Error> available_engine_version() override;
  std::expected<std::shared_ptr<platform::EngineContext>, platform::Error> create_engine_context(
      const std::optional<std::filesystem::path>& user_data_folder,
      const platform::EngineEnvironmentOptions& options) override;
  void show_task_dialog(const platform::TaskDialog& dialog) override;
  std::expected<std::unique_ptr<platform::Window>, platform::Error> create_window(
      platform::WindowAttributes attributes) override;
  // Forwarded, as full_path is, so paths are still judged by the real platform even though opening
  // them is only recorded.
  platform::PathKind probe_path(const std::string& path) override;
  std::expected<std::string, platform::ShellError> full_path(const std::string& path) override;
  // Does not return a ShellError, so a caller's failure branch cannot be reached through it; the
  // same holds for shell_execute.
  std::expected<void, platform::ShellError> open_folder_and_select_items(
      const std::string& folder, const std::vector<std::string>& items) override;
  // Succeeds whatever the request holds, because nothing looks at its file or verb.
  std::expected<void, platform::ShellError> shell_execute(
      const platform::ShellRequest& request) override;

 private:
  platform::Platform& real_;
  // Filled by both hand-offs in call order, and emptied only by clear().
  std::vector<platform::ShellRequest> executed_;
};

}  // namespace vibrel::e2e
