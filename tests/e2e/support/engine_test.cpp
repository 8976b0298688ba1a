#include "engine_test.h"

#include <stdexcept>

#include "loopback_hosts.h"
#include "main_loop.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/gtk/make_gtk_platform.h"
#include "test_hosts.h"

namespace vibrel::e2e {

EngineTest::EngineTest()
    : EngineTest([](platform::Platform&) { return platform::EngineEnvironmentOptions{}; }) {}

EngineTest::EngineTest(
    const std::function<platform::EngineEnvironmentOptions(platform::Platform&)>& options) {
  // Before any engine process exists: they inherit the environment.
  route_test_hosts_to_loopback();
  platform_ = platform::make_gtk_platform();
  if (auto loop = platform_->create_event_loop(); !loop) {
    throw std::runtime_error("no display: " + loop.error().description);
  }
  server_ = std::make_unique<HttpsTestServer>();
  auto context = platform_->create_engine_context(profile_.path(), options(*platform_));
  if (!context) throw std::runtime_error("no engine context: " + context.error().description);
  context_ = std::move(*context);
  trust_test_certificate(web_context(), *server_, kTestHosts);
}

EngineTest::~EngineTest() {
  for (auto& open : windows_) open.web_view.reset();
  windows_.clear();
  // A web view's owner holds the last reference to the engine's view: one
  // still alive here is a reference the platform layer lost. (The leak check
  // cannot say so: it sets the engine's own blocks of each view aside.)
  for (WebKitWebView*& view : engine_views_) {
    if (!view) continue;
    ADD_FAILURE() << "an engine view outlived its web view";
    g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
  }
  // Let the engine see its views go before the context does.
  run_for(std::chrono::milliseconds(50));
  context_.reset();
}

WebKitWebContext* EngineTest::web_context() const {
  return static_cast<platform::GtkEngineContext&>(*context_).web_context();
}

platform::WebView& EngineTest::open_web_view(platform::WebViewConfig config) {
  platform::WindowAttributes attributes;
  attributes.title = "Vibrel test";
  attributes.inner_size = {800, 600};
  auto window = platform_->create_window(std::move(attributes));
  if (!window) throw std::runtime_error("no window: " + window.error().description);
  if (config.label.empty()) config.label = "main";
  auto view = (*window)->create_web_view(*context_, std::move(config));
  if (!view) throw std::runtime_error("no web view: " + view.error().description);
  engine_views_.push_back(webkit_view(**view));
  g_object_add_weak_pointer(G_OBJECT(engine_views_.back()),
                            reinterpret_cast<gpointer*>(&engine_views_.back()));
  windows_.push_back(OpenWindow{std::move(*window), std::move(*view)});
  return *windows_.back().web_view;
}

platform::WebView& EngineTest::open_web_view(std::string start_url,
                                             platform::WebViewHandlers handlers) {
  platform::WebViewConfig config;
  config.start_url = std::move(start_url);
  config.handlers = std::move(handlers);
  return open_web_view(std::move(config));
}

WebKitWebView* webkit_view(platform::WebView& view) { return platform::webkit_view_of(view); }

}  // namespace vibrel::e2e
