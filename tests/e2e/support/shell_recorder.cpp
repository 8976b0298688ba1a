/*
 * Passes platform calls on to a real platform, apart from open_folder_and_select_items and
 * shell_execute. Those two append a ShellRequest to executed_ and report success without calling
 * the real platform, so a test can follow a hand-off to its end and then look at what was asked
 * for. Both kinds of request share one list in the order of the calls.
 */
#include "shell_recorder.h"

namespace vibrel::e2e {

using namespace platform;

// Builds a new list, which stays valid after clear(). For a folder selection the entry is the
// folder, not the items in it.
std::vector<std::string> ShellRecorder::opened() const {
  std::vector<std::string> files;
  for (const ShellRequest& request : executed_) files.push_back(request.file);
  return files;
}

std::expected<std::unique_ptr<ThreadHandle>, Error> ShellRecorder::start_thread(
    std::string name, std::size_t stack_size, std::function<void()> body) {
  // The body is moved on, so what it captured is handed over instead of being copied.
  return real_.start_thread(std::move(name), stack_size, std::move(body));
}
void ShellRecorder::random_bytes(std::span<std::byte> out) { real_.random_bytes(out); }
IconMetrics ShellRecorder::icon_metrics() { return real_.icon_metrics(); }
std::expected<std::unique_ptr<Icon>, Error> ShellRecorder::load_application_icon(int width,
                                                                                 int height) {
  return real_.load_application_icon(width, height);
}
std::expected<void, Error> ShellRecorder::create_event_loop() { return real_.create_event_loop(); }
// The event loop calls have to reach the same platform: a task posted or a quit sent elsewhere
// would miss the loop that run() started there.
int ShellRecorder::run(std::function<void()> ready) { return real_.run(std::move(ready)); }
void ShellRecorder::post(std::function<void()> task) { real_.post(std::move(task)); }
void ShellRecorder::quit(int exit_code) { real_.quit(exit_code); }
void ShellRecorder::run_in_background(std::function<void()> work) {
  real_.run_in_background(std::move(work));
}
std::unique_ptr<platform::Timer> ShellRecorder::start_timer(std::chrono::milliseconds delay,
                                                            std::function<void()> task) {
  return real_.start_timer(delay, std::move(task));
}
std::expected<InstanceRole, Error> ShellRecorder::claim_instance(
    const std::string& application_id, std::function<void()> window_requested) {
  return real_.claim_instance(application_id, std::move(window_requested));
}
std::expected<std::unique_ptr<FolderLock>, FolderLockError> ShellRecorder::lock_folder(
    const std::filesystem::path& folder) {
  return real_.lock_folder(folder);
}
Theme ShellRecorder::desktop_theme() { return real_.desktop_theme(); }
DpiCallResult ShellRecorder::set_dpi_awareness_context(DpiAwarenessContext context) {
  return real_.set_dpi_awareness_context(context);
}
DpiCallResult ShellRecorder::set_dpi_awareness_per_monitor() {
  return real_.set_dpi_awareness_per_monitor();
}
DpiCallResult ShellRecorder::set_dpi_aware() { return real_.set_dpi_aware(); }
std::optional<std::filesystem::path> ShellRecorder::local_app_data_folder() {
  return real_.local_app_data_folder();
}
std::string ShellRecorder::user_default_ui_language() { return real_.user_default_ui_language(); }
std::expected<std::string, Error> ShellRecorder::available_engine_version() {
  return real_.available_engine_version();
}
std::expected<std::shared_ptr<EngineContext>, Error> ShellRecorder::create_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options) {
  return real_.create_engine_context(user_data_folder, options);
}
void ShellRecorder::show_task_dialog(const TaskDialog& dialog) { real_.show_task_dialog(dialog); }
std::expected<std::unique_ptr<Window>, Error> ShellRecorder::create_window(
    WindowAttributes attributes) {
  return real_.create_window(std::move(attributes));
}
PathKind ShellRecorder::probe_path(const std::string& path) { return real_.probe_path(path); }
std::expected<std::string, ShellError> ShellRecorder::full_path(const std::string& path) {
  return real_.full_path(path);
}

// Folds the selection into a ShellRequest, the one type executed_ holds: the verb "select" marks
// it, file carries the folder and parameters the items.
std::expected<void, ShellError> ShellRecorder::open_folder_and_select_items(
    const std::string& folder, const std::vector<std::string>& items) {
  ShellRequest shown;
  shown.verb = "select";
  shown.file = folder;
  for (const std::string& item : items) {
    // Each item ends in a newline, so "a" and "b" give "a\nb\n". value_or supplies the empty start
    // while parameters is unset; with no items, parameters is left as it was constructed.
    shown.parameters = shown.parameters.value_or("") + item + "\n";
  }
  executed_.push_back(std::move(shown));
  return {};
}

std::expected<void, ShellError> ShellRecorder::shell_execute(const ShellRequest& request) {
  // Stored as a copy, since the request belongs to the caller and may be gone by the time a test
  // looks at the list.
  executed_.push_back(request);
  // An empty expected is the success value, so the caller carries on as if the desktop had taken
  // the request.
  return {};
}

}  // namespace vibrel::e2e
