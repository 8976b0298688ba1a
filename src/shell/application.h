#pragma once
// The application object: defined (facilities, setup step), built from the
// configuration record (event loop, engine runtime, built-in facilities), then
// run until its last window is gone.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "access/access_control.h"
#include "access/facility.h"
#include "config/config_record.h"
#include "engine/engine_runtime.h"
#include "platform/platform.h"
#include "shell/app_window.h"
#include "shell/command_dispatcher.h"

namespace vibrel {

class Application;

// Runs once the event loop has started; an error ends start-up.
using SetupStep = std::function<std::expected<void, std::string>(Application&)>;
// Runs on the main thread when a later launch has been handed over to this one.
using WindowRequestHandler = std::function<void(Application&)>;

// Why a launch does not run the application.
struct LaunchRefused {
  enum class Kind {
    Failed,        // handing the launch over failed: `description` says how
    ProfileInUse,  // another process runs the engine on `profile_folder`
  };
  Kind kind;
  std::string description;
  std::filesystem::path profile_folder;
};

inline constexpr char kSetupHookError[] = "error encountered during setup hook: ";

class Application {
 public:
  // Creates the application with the platform's defaults: a fresh invoke key,
  // a setup step that does nothing, and a command handler that knows no command.
  explicit Application(platform::Platform& platform);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  void add_facility(std::shared_ptr<Facility> facility);
  void set_setup(SetupStep step);
  // What a later launch of the program gets from this one; none ignores it.
  void on_window_requested(WindowRequestHandler handler);

  // Takes the record, creates the event loop and the engine runtime and
  // registers the built-in facilities.
  std::expected<void, platform::Error> build(ConfigRecord config);

  // After build: makes this process the application's one running instance
  // for this user and takes the engine's profile, or hands the launch over to
  // the instance already running (HandedOver: it has been asked for a window,
  // and this launch has nothing left to do).
  std::expected<platform::InstanceRole, LaunchRefused> claim_instance();

  // Takes over the calling thread. Returns the exit code once the last window
  // has closed, or the setup step's error ("error encountered during setup
  // hook: " + its text) — the caller decides how to end after that.
  std::expected<int, std::string> run();

  platform::Platform& platform() { return platform_; }
  const ConfigRecord& config() const { return *config_; }
  EngineRuntime& engine_runtime() { return *engine_; }
  const std::string& invoke_key() const { return invoke_key_; }
  // The scripts every page gets: the bridge, then each facility's own.
  std::vector<std::string> page_scripts() const;
  // Hands a bridge message from a window's page to the dispatcher.
  void dispatch(platform::ScriptMessage message, const std::string& window_label);

  // The application owns every window from now on.
  AppWindow& adopt(std::unique_ptr<AppWindow> window);
  AppWindow* find_window(const std::string& label);
  // `base` when no window of this run has had it yet, else the first of
  // base-2, base-3, ... that none has had: a label names one web view only.
  std::string unused_window_label(const std::string& base) const;
  std::size_t window_count() const { return windows_.size(); }
  // Called when the window system has destroyed a window.
  void window_destroyed(const std::string& label);

 private:
  platform::Platform& platform_;
  std::string invoke_key_;
  SetupStep setup_;
  WindowRequestHandler window_requested_;
  std::vector<std::shared_ptr<Facility>> facilities_;
  std::optional<ConfigRecord> config_;
  std::optional<EngineRuntime> engine_;
  std::unique_ptr<CommandDispatcher> dispatcher_;
  std::vector<std::unique_ptr<AppWindow>> windows_;
  std::set<std::string> labels_used_;
  std::optional<std::string> setup_error_;
  // Window requests wait until the setup step has made the main window.
  bool set_up_ = false;
  int pending_window_requests_ = 0;
  bool exiting_ = false;
};

}  // namespace vibrel
