// The WebView2 glue together with the portable code both backends share: the
// navigation judge and its hand-off, the bridge's dispatcher, and the page
// recovery, each reached through the scripted engine's events.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "access/access_control.h"
#include "engine/page_recovery.h"
#include "navigation/judge_navigation.h"
#include "navigation/navigation_policy.h"
#include "platform/scripted/scripted_platform.h"
#include "platform/win32/webview2_bridge.h"
#include "shell/bridge_envelope.h"
#include "shell/command_dispatcher.h"
#include "webview2_test_window.h"

namespace vibrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

platform::WebViewConfig config_with(platform::WebViewHandlers handlers) {
  platform::WebViewConfig config;
  config.label = "main";
  config.start_url = "https://myvibrel.com/dashboard";
  config.handlers = std::move(handlers);
  return config;
}

TEST(WebView2WithPortableCode, ARefusedNavigationOrRedirectIsCancelledAndHandedToTheDesktop) {
  platform::ScriptedPlatform desktop;
  WebView2Rig rig;
  platform::WebViewHandlers handlers;
  HandOffGate gate;
  handlers.navigation_starting = [&](const platform::NavigationRequest& navigation) {
    return judge_navigation(
        navigation, [&](const url::Url& url) { return navigation_policy(desktop, url); }, gate);
  };
  auto view = rig.make_view(config_with(std::move(handlers)));
  ASSERT_TRUE(view) << view.error().description;

  struct Case {
    const wchar_t* uri;
    bool redirected;
    bool cancelled;
    const char* handed_off;  // what the desktop was asked to open, if anything
  };
  const Case cases[] = {
      {L"https://myvibrel.com/settings", false, false, nullptr},
      {L"https://www.myvibrel.com/", true, false, nullptr},
      {L"https://Elsewhere.Example/page", false, true, "https://elsewhere.example/page"},
      // A redirect from the service to another site.
      {L"https://elsewhere.example/landing", true, true, "https://elsewhere.example/landing"},
      // The program's local page is the program's to load, never a page's.
      {L"http://vibrel.localhost/index.html", false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.uri));
    desktop.shell_requests.clear();
    gate.user_acted();
    auto args = make_scripted<ScriptedNavigationStartingArgs>(c.uri, c.redirected, true);
    rig.engine.view->NavigationStarting.raise(rig.engine.view.Get(), args.Get());
    EXPECT_EQ(args->cancelled, c.cancelled);
    if (!c.handed_off) {
      EXPECT_THAT(desktop.shell_requests, IsEmpty());
      continue;
    }
    ASSERT_EQ(desktop.shell_requests.size(), 1u);
    EXPECT_EQ(desktop.shell_requests[0].file, c.handed_off);
  }
}

// Whatever the engine would launch by itself never went through the judge:
// the launch is cancelled and the desktop is asked for nothing, a click on
// the link or not.
TEST(WebView2WithPortableCode, TheEnginesOwnLaunchOfAnExternalSchemeIsCancelled) {
  platform::ScriptedPlatform desktop;
  WebView2Rig rig;
  platform::WebViewHandlers handlers;
  HandOffGate gate;
  handlers.navigation_starting = [&](const platform::NavigationRequest& navigation) {
    return judge_navigation(
        navigation, [&](const url::Url& url) { return navigation_policy(desktop, url); }, gate);
  };
  auto view = rig.make_view(config_with(std::move(handlers)));
  ASSERT_TRUE(view) << view.error().description;
  ASSERT_EQ(rig.engine.view->LaunchingExternalUriScheme.registered(), 1u);

  struct Case {
    const wchar_t* uri;
    const wchar_t* origin;
    bool user_initiated;
  };
  for (const Case& c : {Case{L"mailto:ana@example.com", L"https://myvibrel.com", true},
                        Case{L"ms-settings:privacy", L"https://frame.example", false},
                        Case{L"file:///C:/Users/ana/Downloads/setup.exe", L"null", true}}) {
    SCOPED_TRACE(platform::to_utf8(c.uri));
    gate.user_acted();
    auto args =
        make_scripted<ScriptedLaunchingExternalUriSchemeArgs>(c.uri, c.origin, c.user_initiated);
    rig.engine.view->LaunchingExternalUriScheme.raise(rig.engine.view.Get(), args.Get());
    pump_pending_messages();
    EXPECT_TRUE(args->cancelled);
    EXPECT_FALSE(args->deferral);
  }
  EXPECT_THAT(desktop.shell_requests, IsEmpty());
}

// A runtime without the event launches nothing the glue could stop; the view
// is made all the same.
TEST(WebView2WithPortableCode, ARuntimeWithoutExternalLaunchesIsLeftAsItIs) {
  WebView2Rig rig;
  rig.engine.web_view_level = 17;
  auto view = rig.make_view(config_with({}));
  ASSERT_TRUE(view) << view.error().description;
  EXPECT_EQ(rig.engine.view->LaunchingExternalUriScheme.added(), 0);
}

TEST(WebView2WithPortableCode, BridgeCallsAreJudgedAndOnlyCallsWithTheKeyAreAnswered) {
  const std::string key = "0123456789abcdefghij";
  CommandDispatcher dispatcher(key, std::make_shared<AccessControl>(GrantTables{}), {});
  WebView2Rig rig;
  platform::WebView* shown = nullptr;
  platform::WebViewHandlers handlers;
  handlers.script_message = [&](platform::ScriptMessage message) {
    dispatcher.dispatch(std::move(message), Caller{"main", "main", shown->current_uri()});
  };
  auto view = rig.make_view(config_with(std::move(handlers)));
  ASSERT_TRUE(view) << view.error().description;
  shown = view->get();
  rig.engine.view->source = L"https://myvibrel.com/dashboard";

  auto post = [&](const std::string& text) {
    auto args = make_scripted<ScriptedWebMessageArgs>(platform::to_wide(text));
    rig.engine.view->WebMessageReceived.raise(rig.engine.view.Get(), args.Get());
    pump_pending_messages();
  };
  const std::string call = R"("plugin:window|title","args":{}})";
  post("f6:4:" + envelope_head(key) + call);
  post("f6:5:" + envelope_head("XXXXXXXXXXXXXXXXXXXX") + call);  // another key: no answer at all
  EXPECT_THAT(
      rig.engine.view->posted_messages,
      ElementsAre(platform::to_wide(platform::webview2_bridge_answer(
          "f6", 4, false, encode_refusal("Command plugin:window|title not allowed by ACL")))));
}

TEST(WebView2WithPortableCode, AFailedPageProcessIsReplacedByAPageWithAWayBack) {
  platform::ScriptedPlatform desktop;
  WebView2Rig rig;
  auto recovery = std::make_shared<PageRecovery>(desktop, "https://myvibrel.com/dashboard");
  platform::WebViewHandlers handlers;
  PageRecovery::install(recovery, handlers);
  auto view = rig.make_view(config_with(std::move(handlers)));
  ASSERT_TRUE(view) << view.error().description;
  recovery->attach(**view);
  ScriptedWebView& engine = *rig.engine.view.Get();
  engine.source = L"https://myvibrel.com/reports";

  auto args = make_scripted<ScriptedProcessFailedArgs>(
      COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
      COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED);
  engine.ProcessFailed.raise(rig.engine.view.Get(), args.Get());
  ASSERT_EQ(engine.program_pages.size(), 1u);
  EXPECT_THAT(platform::to_utf8(engine.program_pages[0]),
              HasSubstr("https://myvibrel.com/reports"));
  engine.source = L"about:blank";  // what the engine shows the page as
  EXPECT_EQ((*view)->current_uri(), "https://myvibrel.com/reports");

  // The way back: the page's button reloads, which loads the address again.
  (*view)->reload();
  EXPECT_EQ(engine.navigations.back(), L"https://myvibrel.com/reports");
}

}  // namespace
}  // namespace vibrel::testing
