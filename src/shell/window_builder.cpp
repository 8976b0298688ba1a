#include "shell/window_builder.h"

#include "config/serve_local_request.h"
#include "config/window_origin.h"
#include "engine/create_web_view.h"
#include "navigation/judge_navigation.h"
#include "navigation/new_window_decision.h"

namespace vibrel {
namespace {

// A folder problem is reported as it is; everything the window layer itself
// ran into carries the runtime-error prefix.
std::string describe(const WebViewError& error) {
  if (error.kind == WebViewErrorKind::DataFolderError) return error.description;
  return kRuntimeErrorPrefix + error.description;
}

}  // namespace

WindowBuilder::WindowBuilder(Application& app, std::string label, url::Url start_url)
    : app_(app), label_(std::move(label)), start_url_(std::move(start_url)) {}

WindowBuilder& WindowBuilder::title(std::string title) {
  attributes_.title = std::move(title);
  return *this;
}

WindowBuilder& WindowBuilder::inner_size(platform::LogicalSize size) {
  attributes_.inner_size = size;
  return *this;
}

WindowBuilder& WindowBuilder::min_inner_size(platform::LogicalSize size) {
  attributes_.min_inner_size = size;
  return *this;
}

WindowBuilder& WindowBuilder::placement(
    platform::WindowPlacement placement,
    std::function<void(const platform::WindowPlacementChange&)> changed) {
  attributes_.inner_size = placement.inner_size;
  attributes_.position = placement.position;
  attributes_.maximized = placement.maximized;
  attributes_.placement_changed = std::move(changed);
  return *this;
}

WindowBuilder& WindowBuilder::navigation_handler(NavigationHandler handler) {
  navigation_ = std::move(handler);
  return *this;
}

std::expected<AppWindow*, std::string> WindowBuilder::build() {
  platform::Platform& platform = app_.platform();
  Application& app = app_;
  const std::string label = label_;

  // The web view's side: page scripts, the local-content handler answering
  // for this web view's origin, and the top-level navigation check.
  WebViewRequest request;
  request.label = label;
  request.start_url = start_url_.href();
  request.page_scripts = app.page_scripts();
  request.local_request = [&app,
                           origin = window_origin(start_url_)](platform::SchemeRequest local) {
    platform::run_in_background(
        app.platform(),
        [&app, origin, uri = local.uri] {
          return serve_local_request(app.config().assets, uri, origin);
        },
        [responder = local.responder](LocalResponse response) {
          responder->respond(to_scheme_response(std::move(response)));
        });
  };
  auto gate = std::make_shared<HandOffGate>();
  request.navigation_policy = [handler = navigation_,
                               gate](const platform::NavigationRequest& navigation) {
    if (!handler) return true;
    return judge_navigation(navigation, handler, *gate);
  };
  request.new_window_policy = [handler = navigation_,
                               gate](const platform::NewWindowRequest& new_window) {
    return handler && judge_new_window(new_window, handler, *gate);
  };
  request.user_acted = [gate] { gate->user_acted(); };
  request.script_message = [&app, label](platform::ScriptMessage message) {
    app.dispatch(std::move(message), label);
  };
  // NOTE: the page's own `window.close()` closes the window, as its close box
  // does, rather than taking the web view away and leaving an empty window
  // with nothing to recover it.
  request.close_window = [&app, &platform, label] {
    // Not from inside the engine's own close notification: a turn later.
    platform.post([&app, label] {
      if (AppWindow* window = app.find_window(label)) window->window->close();
    });
  };
  request.drag = [](const platform::DragEvent&) {
    // Nothing in this application listens to drag-and-drop events.
  };

  // The engine's processes take the longest to start, and start alongside
  // everything else: its context is made before the window.
  auto engine = start_engine(platform, app.engine_runtime(), label);
  if (!engine) return std::unexpected(describe(engine.error()));

  // The window's side.
  platform::WindowAttributes attributes = attributes_;
  attributes.icon = app.config().default_window_icon;
  attributes.theme = platform.desktop_theme();
  attributes.destroyed = [&app, label] { app.window_destroyed(label); };
  const platform::Theme theme = attributes.theme;

  auto window = platform.create_window(std::move(attributes));
  if (!window) return std::unexpected(kRuntimeErrorPrefix + window.error().description);
  auto owned = std::make_unique<AppWindow>(AppWindow{label, std::move(*window), nullptr});
  AppWindow& adopted = app.adopt(std::move(owned));

  auto web_view = create_web_view(platform, app.engine_runtime(), *engine, *adopted.window, theme,
                                  std::move(request));
  if (!web_view) return std::unexpected(describe(web_view.error()));
  adopted.web_view = std::move(*web_view);
  return &adopted;
}

}  // namespace vibrel
