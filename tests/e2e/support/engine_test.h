#pragma once
// A GoogleTest fixture for real-engine tests: the gtk platform with its event
// loop, a fresh profile folder, one engine context whose processes reach the
// test hosts on loopback and trust the test server, and windows with web views
// made through the platform layer.

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "https_test_server.h"
#include "platform/gtk/gtk_engine_context.h"
#include "platform/platform.h"
#include "platform/web_view.h"
#include "platform/window.h"
#include "temp_folder.h"

namespace vibrel::e2e {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  // The engine context made with the options `options` gives for the platform.
  explicit EngineTest(
      const std::function<platform::EngineEnvironmentOptions(platform::Platform&)>& options);
  ~EngineTest() override;

  platform::Platform& platform() { return *platform_; }
  HttpsTestServer& server() { return *server_; }
  platform::EngineContext& engine_context() { return *context_; }
  WebKitWebContext* web_context() const;

  // A new window with a web view filling it, already loading `config.start_url`.
  platform::WebView& open_web_view(platform::WebViewConfig config);
  platform::WebView& open_web_view(std::string start_url, platform::WebViewHandlers handlers = {});

 private:
  struct OpenWindow {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::WebView> web_view;
  };

  std::unique_ptr<platform::Platform> platform_;
  TempFolder profile_{"vibrel-e2e-profile"};
  std::unique_ptr<HttpsTestServer> server_;
  std::shared_ptr<platform::EngineContext> context_;
  std::vector<OpenWindow> windows_;
  // The engine's views of the web views opened, each cleared when it is
  // finalized (a list: the cells must stay where they are).
  std::list<WebKitWebView*> engine_views_;
};

// The WebKitWebView behind a web view of the gtk backend.
WebKitWebView* webkit_view(platform::WebView& view);

}  // namespace vibrel::e2e
