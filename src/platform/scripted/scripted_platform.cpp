/*
 * Plays the window system and the web engine in process: calls are written to a text log and
 * outcomes are read from `script`, so a test sets the outcome first and reads the log afterwards.
 * An operation that can be scripted to fail records itself before failing. Tasks go through post()
 * into one queue, which run() or drain() empties on the calling thread, while background work runs
 * on real threads and may post back. mutex_ guards the log, the queue and the count of pending
 * work. Timers never wait for real time; fire_next_timer() sets them off.
 */
#include "platform/scripted/scripted_platform.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "platform/os_thread.h"
#include "platform/system/thread_name.h"

namespace vibrel::platform {
namespace {

std::string size_text(LogicalSize size) {
  // A stream drops trailing zeros, so 800.0 by 600.0 reads "800x600", where std::to_string would
  // give "800.000000".
  std::ostringstream out;
  out << size.width << "x" << size.height;
  return out.str();
}

}  // namespace

// --- window --------------------------------------------------------------------

ScriptedWindow::ScriptedWindow(ScriptedPlatform& platform, WindowAttributes attributes)
    : platform_(platform), attributes_(std::move(attributes)), size_(attributes_.inner_size) {
  platform_.windows.push_back(this);
}

// After user_close() the pointer is already out of the list and the erase finds nothing, so both
// may run for one window.
ScriptedWindow::~ScriptedWindow() { std::erase(platform_.windows, this); }

void ScriptedWindow::set_full_screen(bool full_screen) {
  platform_.record(std::string("window set_full_screen ") + (full_screen ? "true" : "false"));
  full_screen_ = full_screen;
}

// Leaves two lines in the log, "window close" and then "window destroyed"; a close by the user
// leaves just the second.
void ScriptedWindow::close() {
  platform_.record("window close");
  user_close();
}

void ScriptedWindow::present() { platform_.record("window present"); }

// Each side is raised to the minimum by itself: with a minimum of 400x300, a resize to 200x500
// gives 400x500.
void ScriptedWindow::user_resize(LogicalSize size) {
  if (attributes_.min_inner_size) {
    size.width = std::max(size.width, attributes_.min_inner_size->width);
    size.height = std::max(size.height, attributes_.min_inner_size->height);
  }
  size_ = size;
}

// Takes the size as given, without the minimum that user_resize() applies, and updates the window
// before the callback is told.
void ScriptedWindow::user_place(const WindowPlacementChange& change) {
  size_ = change.inner_size;
  full_screen_ = change.state == WindowState::FullScreen;
  if (attributes_.placement_changed) attributes_.placement_changed(change);
}

void ScriptedWindow::user_close() {
  platform_.record("window destroyed");
  auto destroyed = attributes_.destroyed;  // the callback may delete this window
  // Leaves the list before the callback runs, so the callback finds the window gone and no member
  // is touched after it.
  std::erase(platform_.windows, this);
  if (destroyed) destroyed();
}

std::expected<std::unique_ptr<WebView>, Error> ScriptedWindow::create_web_view(
    EngineContext&, WebViewConfig config) {
  platform_.record("create_web_view " + config.label + " " + config.start_url);
  if (platform_.script.fail_web_view) return std::unexpected(*platform_.script.fail_web_view);
  auto view = std::make_unique<ScriptedWebView>(platform_, *this, std::move(config));
  // config has been moved into the view, so the start address is read back from there.
  view->load_uri(view->config().start_url);
  if (platform_.script.on_web_view_created) {
    // Queued rather than called, so on the loop's thread the caller has its view before the hook
    // runs.
    platform_.post(
        [this, &platform = platform_] { platform.script.on_web_view_created(platform, *this); });
  }
  return view;
}

// --- web view ------------------------------------------------------------------

ScriptedWebView::ScriptedWebView(ScriptedPlatform& platform, ScriptedWindow& window,
                                 WebViewConfig config)
    : platform_(platform), window_(&window), config_(std::move(config)) {
  window_->web_view_ = this;
}

ScriptedWebView::~ScriptedWebView() {
  platform_.record("web view destroyed " + config_.label);
  // A newer view may have taken the window's slot; the slot is then left as it is.
  if (window_ && window_->web_view_ == this) window_->web_view_ = nullptr;
}

// Loading an address ends a program page: its text and address are cleared, so a later reload()
// asks current_uri().
void ScriptedWebView::load_uri(const std::string& uri) {
  platform_.record("load_uri " + uri);
  loaded_.push_back(uri);
  program_page_.clear();
  program_page_uri_.clear();
}

void ScriptedWebView::reload() {
  // A copy, because load_uri() clears program_page_uri_. The log gets a reload line followed by a
  // load_uri line.
  std::string uri = program_page_uri_.empty() ? current_uri() : program_page_uri_;
  platform_.record("reload " + uri);
  load_uri(uri);
}

// loaded_ is not touched, so a program page does not show up among the loaded addresses.
void ScriptedWebView::show_program_page(const std::string& html, const std::string& uri) {
  platform_.record("show_program_page " + uri);
  program_page_ = html;
  program_page_uri_ = uri;
}

void ScriptedWebView::end_page_process() {
  platform_.record("end_page_process");
  if (config_.handlers.process_ended) config_.handlers.process_ended(ProcessEnd::Ended);
}

// --- platform ------------------------------------------------------------------

void ScriptedPlatform::record(std::string call) {
  // Takes mutex_ itself, so callers record first and lock afterwards.
  std::lock_guard lock(mutex_);
  calls.push_back(std::move(call));
}

std::expected<std::unique_ptr<ThreadHandle>, Error> ScriptedPlatform::start_thread(
    std::string name, std::size_t stack_size, std::function<void()> body) {
  record("start_thread " + name + " " + std::to_string(stack_size));
  {
    std::lock_guard lock(mutex_);
    thread_stack_sizes.push_back(stack_size);
    thread_names.push_back(name);
  }
  if (script.refuse_thread) return std::unexpected(*script.refuse_thread);
  // Starts a real thread, so the body runs concurrently with the test and with the stack size
  // asked for.
  return start_os_thread(std::move(name), stack_size, std::move(body));
}

void ScriptedPlatform::random_bytes(std::span<std::byte> out) {
  // Scripted bytes serve 16-byte requests; another size gets bytes from random_device even when a
  // generator is scripted.
  if (script.random && out.size() == 16) {
    auto bytes = script.random();
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return;
  }
  std::random_device device;
  for (auto& b : out) b = static_cast<std::byte>(device() & 0xFF);
}

IconMetrics ScriptedPlatform::icon_metrics() {
  // The thread's name goes into the log to show where the call was made.
  record("icon_metrics on " + current_thread_name());
  return script.icon_metrics;
}

std::expected<std::unique_ptr<Icon>, Error> ScriptedPlatform::load_application_icon(int width,
                                                                                    int height) {
  record("load_application_icon " + std::to_string(width) + "x" + std::to_string(height));
  if (!script.load_icon) return std::unexpected(Error{"no icon resource"});
  return script.load_icon(width, height);
}

std::expected<void, Error> ScriptedPlatform::create_event_loop() {
  record("create_event_loop");
  if (script.fail_event_loop) return std::unexpected(*script.fail_event_loop);
  return {};
}

int ScriptedPlatform::run(std::function<void()> ready) {
  record("run");
  // Joins the end of the queue, so tasks posted before run() go ahead of `ready`.
  post(std::move(ready));
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return exit_code_ || !tasks_.empty(); });
      // Quitting goes before waiting tasks: whatever is still queued once the code is set is not
      // run here.
      if (exit_code_) return *exit_code_;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Called without the lock, since a task may itself call post(), quit() or record(), which take
    // it.
    task();
  }
}

// Runs tasks on the calling thread until the queue is empty and no background work is pending.
// Held work is not counted, and an exit code does not stop it.
void ScriptedPlatform::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // An empty queue is not enough while work is pending, as that work may still post. Its count
      // falls after it has posted, so the task is seen before drain() returns.
      wake_.wait(lock, [&] { return !tasks_.empty() || pending_background_ == 0; });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void ScriptedPlatform::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void ScriptedPlatform::quit(int exit_code) {
  record("quit " + std::to_string(exit_code));
  {
    std::lock_guard lock(mutex_);
    exit_code_ = exit_code;
  }
  wake_.notify_all();
}

std::expected<InstanceRole, Error> ScriptedPlatform::claim_instance(
    const std::string& application_id, std::function<void()> window_requested) {
  record("claim_instance " + application_id);
  if (script.fail_claim_instance) return std::unexpected(*script.fail_claim_instance);
  // A launch that is handed over does not keep the callback, as later launches would not come to
  // it.
  if (script.instance_role == InstanceRole::Primary)
    window_requested_ = std::move(window_requested);
  return script.instance_role;
}

void ScriptedPlatform::another_launch() {
  // Posts a copy, so the callback stays in place for further launches and runs from the queue like
  // other tasks.
  if (window_requested_) post(window_requested_);
}

std::expected<std::unique_ptr<FolderLock>, FolderLockError> ScriptedPlatform::lock_folder(
    const std::filesystem::path& folder) {
  record("lock_folder " + folder.string());
  if (script.fail_lock_folder) return std::unexpected(*script.fail_lock_folder);
  return std::make_unique<FolderLock>();
}

void ScriptedPlatform::run_in_background(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (script.hold_background) {
      // Starts no thread and is not counted as pending: it waits for run_held_background().
      held_background_.push_back(std::move(work));
      return;
    }
    // Counted before the thread exists; if the thread did it, drain() could see zero and return
    // too early.
    ++pending_background_;
  }
  std::thread([this, work = std::move(work)] {
    work();
    // Told while holding the lock: once a drain() has seen the count fall,
    // the platform may go.
    std::lock_guard lock(mutex_);
    --pending_background_;
    wake_.notify_all();
  }).detach();
}

int ScriptedPlatform::run_held_background() {
  std::deque<std::function<void()>> held;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so the lock is free while the work runs. Work held in the meantime waits for the
    // next call and is not in the returned count.
    held.swap(held_background_);
  }
  for (auto& work : held) work();
  return static_cast<int>(held.size());
}

// The caller's handle to a timer whose state it shares with timers_. Dropping it clears `live`;
// the dead entry stays in the list until fire_next_timer() sweeps it out.
class ScriptedTimer final : public Timer {
 public:
  explicit ScriptedTimer(std::shared_ptr<ScriptedPlatform::PendingTimer> timer)
      : timer_(std::move(timer)) {}
  ~ScriptedTimer() override { timer_->live = false; }

 private:
  std::shared_ptr<ScriptedPlatform::PendingTimer> timer_;
};

std::unique_ptr<Timer> ScriptedPlatform::start_timer(std::chrono::milliseconds delay,
                                                     std::function<void()> task) {
  record("start_timer " + std::to_string(delay.count()) + "ms");
  auto timer = std::make_shared<PendingTimer>(PendingTimer{delay, std::move(task)});
  timers_.push_back(timer);
  return std::make_unique<ScriptedTimer>(std::move(timer));
}

// Delays in the order the timers were started, passing over those dropped but not yet swept out.
std::vector<std::chrono::milliseconds> ScriptedPlatform::timer_delays() const {
  std::vector<std::chrono::milliseconds> delays;
  for (const auto& timer : timers_) {
    if (timer->live) delays.push_back(timer->delay);
  }
  return delays;
}

// Fires the live timer that was started first, without comparing delays: of 500 ms started before
// 100 ms, the 500 ms one runs. False means no timer was live.
bool ScriptedPlatform::fire_next_timer() {
  std::erase_if(timers_, [](const auto& timer) { return !timer->live; });
  if (timers_.empty()) return false;
  auto timer = timers_.front();
  // Off the list and marked dead before the task runs, since the task may start timers or drop its
  // own handle. The local shared_ptr keeps the task alive meanwhile.
  timers_.erase(timers_.begin());
  timer->live = false;
  timer->task();
  return true;
}

Theme ScriptedPlatform::desktop_theme() {
  record("desktop_theme");
  return script.desktop_theme;
}

DpiCallResult ScriptedPlatform::set_dpi_awareness_context(DpiAwarenessContext context) {
  bool v2 = context == DpiAwarenessContext::PerMonitorAwareV2;
  record(std::string("SetProcessDpiAwarenessContext ") +
         (v2 ? "PER_MONITOR_AWARE_V2" : "PER_MONITOR_AWARE"));
  return v2 ? script.dpi_context_v2 : script.dpi_context_v1;
}

DpiCallResult ScriptedPlatform::set_dpi_awareness_per_monitor() {
  record("SetProcessDpiAwareness PROCESS_PER_MONITOR_DPI_AWARE");
  return script.dpi_per_monitor;
}

DpiCallResult ScriptedPlatform::set_dpi_aware() {
  record("SetProcessDPIAware");
  return script.dpi_aware;
}

std::optional<std::filesystem::path> ScriptedPlatform::local_app_data_folder() {
  record("local_app_data_folder");
  return script.local_app_data;
}

std::string ScriptedPlatform::user_default_ui_language() {
  record("user_default_ui_language");
  return script.ui_language;
}

std::expected<std::string, Error> ScriptedPlatform::available_engine_version() {
  record("available_engine_version");
  if (script.engine_missing) return std::unexpected(*script.engine_missing);
  return "2.50.6";
}

std::expected<std::shared_ptr<EngineContext>, Error> ScriptedPlatform::create_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options) {
  record("create_engine_context " + (user_data_folder ? user_data_folder->string() : "<default>"));
  if (script.fail_engine_context) return std::unexpected(*script.fail_engine_context);
  return std::make_shared<ScriptedEngineContext>(user_data_folder, options);
}

void ScriptedPlatform::show_task_dialog(const TaskDialog& dialog) {
  record("show_task_dialog " + dialog.title);
  dialogs.push_back(dialog);
  // No loop runs here: the dialog counts as dismissed when the hook returns, or at once without a
  // hook.
  if (script.on_task_dialog) script.on_task_dialog(dialog);
}

std::expected<std::unique_ptr<Window>, Error> ScriptedPlatform::create_window(
    WindowAttributes attributes) {
  // Gives a line such as: create_window "Main" 800x600 min 400x300 at 10,20 maximized. Parts that
  // are not set are left out.
  std::string line =
      "create_window \"" + attributes.title + "\" " + size_text(attributes.inner_size);
  if (attributes.min_inner_size) line += " min " + size_text(*attributes.min_inner_size);
  if (attributes.position) {
    std::ostringstream at;
    at << " at " << attributes.position->x << "," << attributes.position->y;
    line += at.str();
  }
  if (attributes.maximized) line += " maximized";
  record(std::move(line));
  if (script.fail_window) return std::unexpected(*script.fail_window);
  return std::make_unique<ScriptedWindow>(*this, std::move(attributes));
}

std::vector<MonitorArea> ScriptedPlatform::monitors() { return script.monitors; }

PathKind ScriptedPlatform::probe_path(const std::string& path) {
  record("probe_path " + path);
  // A path the script does not list is NotFolder; the real file system is not asked.
  auto found = script.paths.find(path);
  return found == script.paths.end() ? PathKind::NotFolder : found->second;
}

std::expected<std::string, ShellError> ScriptedPlatform::full_path(const std::string& path) {
  record("full_path " + path);
  // A relative path gets a fixed base, so "docs" gives "/cwd/docs" wherever the test runs. The
  // leading slash has its own check because Windows does not count "/x", which lacks a drive, as
  // absolute.
  if (std::filesystem::path(path).is_absolute() || (!path.empty() && path.front() == '/')) {
    return path;
  }
  return "/cwd/" + path;
}

std::expected<void, ShellError> ScriptedPlatform::open_folder_and_select_items(
    const std::string& folder, const std::vector<std::string>& items) {
  record("open_folder_and_select_items " + folder);
  if (script.fail_open_folder) return std::unexpected(*script.fail_open_folder);
  // Locked only after record() has let go of mutex_. A scripted failure has returned by now and
  // adds no entry.
  std::lock_guard lock(mutex_);
  folder_selections.emplace_back(folder, items);
  return {};
}

std::expected<void, ShellError> ScriptedPlatform::shell_execute(const ShellRequest& request) {
  record("shell_execute " + request.file);
  if (script.fail_shell_execute) return std::unexpected(*script.fail_shell_execute);
  std::lock_guard lock(mutex_);
  shell_requests.push_back(request);
  return {};
}

}  // namespace vibrel::platform
