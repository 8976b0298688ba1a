#pragma once
// The application object: defined (facilities, setup step), built from the
// configuration record (event loop, engine runtime, built-in facilities), then
// run until its last window is gone.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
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

  // Takes the record, creates the event loop and the engine runtime and
  // registers the built-in facilities.
  std::expected<void, platform::Error> build(ConfigRecord config);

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
  std::size_t window_count() const { return windows_.size(); }
  // Called when the window system has destroyed a window.
  void window_destroyed(const std::string& label);

 private:
  platform::Platform& platform_;
  std::string invoke_key_;
  SetupStep setup_;
  std::vector<std::shared_ptr<Facility>> facilities_;
  std::optional<ConfigRecord> config_;
  std::optional<EngineRuntime> engine_;
  std::unique_ptr<CommandDispatcher> dispatcher_;
  std::vector<std::unique_ptr<AppWindow>> windows_;
  std::optional<std::string> setup_error_;
  bool exiting_ = false;
};

}  // namespace vibrel
