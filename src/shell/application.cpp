#include "shell/application.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "engine/claim_profile.h"
#include "navigation/own_documents.h"
#include "platform/system/environment_variable.h"
#include "platform/system/executable_path.h"
#include "platform/utf8_path.h"
#include "shell/invoke_key.h"
#include "shell/page_bridge_script.h"

namespace vibrel {
namespace {

// The engine-runtime folder a fixed runtime would be found in; this
// application uses the runtime installed on the system, so nothing is set.
constexpr char kFixedRuntimeVariable[] = "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

void apply_fixed_runtime_environment(const ConfigRecord& config) {
  if (config.engine_provision != EngineProvision::FixedRuntime || !config.fixed_runtime_path)
    return;
  auto executable = platform::executable_path();
  if (!executable) return;
  std::filesystem::path folder =
      executable->parent_path() / platform::path_from_utf8(*config.fixed_runtime_path);
  platform::set_environment_variable(kFixedRuntimeVariable, platform::path_to_utf8(folder));
}

std::string fresh_invoke_key(platform::Platform& platform) {
  std::array<std::byte, kInvokeKeyBytes> random{};
  platform.random_bytes(random);
  return make_invoke_key(random);
}

}  // namespace

Application::Application(platform::Platform& platform)
    : platform_(platform),
      invoke_key_(fresh_invoke_key(platform)),
      setup_([](Application&) -> std::expected<void, std::string> { return {}; }) {}

Application::~Application() = default;

void Application::add_facility(std::shared_ptr<Facility> facility) {
  facilities_.push_back(std::move(facility));
}

void Application::set_setup(SetupStep step) { setup_ = std::move(step); }

void Application::on_window_requested(WindowRequestHandler handler) {
  window_requested_ = std::move(handler);
}

std::expected<void, platform::Error> Application::build(ConfigRecord config) {
  apply_fixed_runtime_environment(config);
  if (auto loop = platform_.create_event_loop(); !loop) return std::unexpected(loop.error());
  engine_.emplace(create_engine_runtime(platform_, std::string(config.identity.identifier)));
  auto access = std::make_shared<const AccessControl>(config.grants);
  config_.emplace(std::move(config));
  // The dispatcher registers the bridge's own channel facility beside the added ones.
  dispatcher_ = std::make_unique<CommandDispatcher>(invoke_key_, std::move(access), facilities_);
  return {};
}

std::expected<platform::InstanceRole, LaunchRefused> Application::claim_instance() {
  auto role = platform_.claim_instance(std::string(config_->identity.identifier), [this] {
    if (exiting_) return;  // the last window is gone; nothing opens any more
    if (!set_up_) {
      ++pending_window_requests_;
      return;
    }
    if (window_requested_) window_requested_(*this);
  });
  if (!role) {
    return std::unexpected(
        LaunchRefused{LaunchRefused::Kind::Failed, std::move(role.error().description), {}});
  }
  if (*role == platform::InstanceRole::HandedOver) return *role;
  if (auto profile = claim_profile(platform_, *engine_); !profile) {
    return std::unexpected(
        LaunchRefused{LaunchRefused::Kind::ProfileInUse, {}, std::move(profile.error().folder)});
  }
  return *role;
}

std::vector<std::string> Application::page_scripts() const {
  std::vector<std::string> scripts{page_bridge_script(invoke_key_)};
  for (const auto& facility : facilities_) {
    if (auto script = facility->page_script(); !script.empty())
      scripts.push_back(std::move(script));
  }
  return scripts;
}

void Application::dispatch(platform::ScriptMessage message, const std::string& window_label) {
  AppWindow* window = find_window(window_label);
  if (!dispatcher_ || !window || !window->web_view) return;
  std::string page = window->web_view->current_uri();
  // A call is judged by the page showing now, so it must come from that page,
  // where the engine says who sent it: one posted just before the window moved
  // on is dropped. And only the service's pages and the program's own call
  // the host at all, whatever the key says.
  if (!message.source.empty() && message.source != page) return;
  if (!is_own_document(page)) return;
  Caller caller{window->label, window->web_view->label(), std::move(page)};
  dispatcher_->dispatch(std::move(message), caller);
}

std::expected<int, std::string> Application::run() {
  int code = platform_.run([this] {
    // The configuration lists no windows; the setup step makes the only one.
    auto result = setup_(*this);
    if (!result) {
      setup_error_ = kSetupHookError + result.error();
      platform_.quit(1);
      return;
    }
    set_up_ = true;
    for (; pending_window_requests_ > 0 && !exiting_; --pending_window_requests_) {
      if (window_requested_) window_requested_(*this);
    }
  });
  // The process ends without waiting for its background work.
  if (engine_) finish_writes(*engine_);
  if (setup_error_) return std::unexpected(*setup_error_);
  return code;
}

AppWindow& Application::adopt(std::unique_ptr<AppWindow> window) {
  labels_used_.insert(window->label);
  windows_.push_back(std::move(window));
  return *windows_.back();
}

AppWindow* Application::find_window(const std::string& label) {
  for (auto& window : windows_) {
    if (window->label == label) return window.get();
  }
  return nullptr;
}

std::string Application::unused_window_label(const std::string& base) const {
  if (!labels_used_.contains(base)) return base;
  for (int n = 2;; ++n) {
    std::string label = base + "-" + std::to_string(n);
    if (!labels_used_.contains(label)) return label;
  }
}

void Application::window_destroyed(const std::string& label) {
  auto found = std::find_if(windows_.begin(), windows_.end(),
                            [&](const auto& window) { return window->label == label; });
  if (found == windows_.end()) return;
  // The window system has already destroyed the window; drop ours later, not
  // from inside its own destroy notification.
  std::shared_ptr<AppWindow> gone(std::move(*found));
  windows_.erase(found);
  platform_.post([gone] {});
  // Nothing prevents the exit request once the last window is gone.
  if (windows_.empty() && !exiting_) {
    exiting_ = true;
    platform_.quit(0);
  }
}

}  // namespace vibrel
