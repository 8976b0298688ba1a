#pragma once
// Creates a web view in a window, in the engine environment of this
// application: profile folder, runtime check, shared engine context, settings,
// and the handling of downloads, full screen, page-initiated close and drops,
// and of a page that cannot be shown (page_recovery.h).

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_runtime.h"
#include "platform/platform.h"
#include "platform/theme.h"
#include "platform/web_view.h"
#include "platform/window.h"

namespace vibrel {

using platform::Theme;

enum class WebViewErrorKind { RuntimeNotInstalled, DataFolderError, EngineError };

struct WebViewError {
  WebViewErrorKind kind;
  std::string description;
};

struct WebViewRequest {
  std::string label;
  std::string start_url;
  std::function<bool(const platform::NavigationRequest&)>
      navigation_policy;  // top-level navigations
  // A page's request for a new window; true loads its address in this view.
  std::function<bool(const platform::NewWindowRequest&)> new_window_policy;
  std::vector<std::string> page_scripts;
  std::function<void(platform::SchemeRequest)> local_request;
  std::function<void(platform::ScriptMessage)> script_message;
  // What a page's window.close() does: the owner drops the web view.
  // The page's own top document asked to close its window.
  std::function<void()> close_window;
  // The user pressed a key or a mouse button in the view.
  std::function<void()> user_acted;
  // Posted to the application's event queue.
  std::function<void(const platform::DragEvent&)> drag;
};

// The engine context of this application's profile, made when there is none:
// what starts the engine's processes. `label` joins its users. Shows the
// missing-runtime dialog before failing with RuntimeNotInstalled.
struct EngineStart {
  std::optional<std::filesystem::path> folder;
  std::shared_ptr<platform::EngineContext> context;
};
std::expected<EngineStart, WebViewError> start_engine(platform::Platform& platform,
                                                      EngineRuntime& runtime,
                                                      const std::string& label);

// Returns once the web view exists and has been told to load its start URL.
// Shows the missing-runtime dialog before failing with RuntimeNotInstalled.
std::expected<std::unique_ptr<platform::WebView>, WebViewError> create_web_view(
    platform::Platform& platform, EngineRuntime& runtime, platform::Window& parent,
    Theme window_theme, WebViewRequest request);
// The same in the engine `start_engine` has started already.
std::expected<std::unique_ptr<platform::WebView>, WebViewError> create_web_view(
    platform::Platform& platform, EngineRuntime& runtime, const EngineStart& engine,
    platform::Window& parent, Theme window_theme, WebViewRequest request);

}  // namespace vibrel
