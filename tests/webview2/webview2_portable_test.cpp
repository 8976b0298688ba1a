// The WebView2 glue together with the portable code both backends share: the
// navigation judge and its hand-off, the bridge's dispatcher, the page
// recovery (failed loads, failed processes), each reached through the
// scripted engine's events, and the documents the page scripts run in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "access/access_control.h"
#include "engine/page_recovery.h"
#include "navigation/judge_navigation.h"
#include "navigation/navigation_policy.h"
#include "navigation/own_documents.h"
#include "platform/scripted/scripted_platform.h"
#include "platform/win32/webview2_bridge.h"
#include "platform/win32/webview2_page_scripts.h"
#include "shell/bridge_envelope.h"
#include "shell/command_dispatcher.h"
#include "webview2_test_window.h"

namespace vibrel::testing {
namespace {

using namespace std::chrono_literals;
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

// Navigations judged as the program judges them, handing off to `desktop`.
platform::WebViewHandlers judged_by_the_policy(platform::ScriptedPlatform& desktop,
                                               HandOffGate& gate) {
  platform::WebViewHandlers handlers;
  handlers.navigation_starting = [&](const platform::NavigationRequest& navigation) {
    return judge_navigation(
        navigation, [&](const url::Url& url) { return navigation_policy(desktop, url); }, gate);
  };
  return handlers;
}

TEST(WebView2WithPortableCode, ARefusedNavigationOrRedirectIsCancelledAndHandedToTheDesktop) {
  platform::ScriptedPlatform desktop;
  WebView2Rig rig;
  HandOffGate gate;
  auto view = rig.make_view(config_with(judged_by_the_policy(desktop, gate)));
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
  HandOffGate gate;
  auto view = rig.make_view(config_with(judged_by_the_policy(desktop, gate)));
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

// The page recovery of the program on the glue, with a judge that keeps the
// view on the service.
class WebView2Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WebViewHandlers handlers;
    handlers.navigation_starting = [](const platform::NavigationRequest& navigation) {
      return navigation.uri.starts_with("https://myvibrel.com/");
    };
    PageRecovery::install(recovery_, handlers);
    auto view = rig_.make_view(config_with(std::move(handlers)));
    ASSERT_TRUE(view) << view.error().description;
    view_ = std::move(*view);
    recovery_->attach(*view_);
  }

  ScriptedWebView& engine() { return *rig_.engine.view.Get(); }
  // The engine showing the program's page it was given last.
  void program_page_loads() { pump_pending_messages(); }

  static constexpr wchar_t kDashboard[] = L"https://myvibrel.com/dashboard";
  platform::ScriptedPlatform desktop_;
  WebView2Rig rig_;
  std::shared_ptr<PageRecovery> recovery_ =
      std::make_shared<PageRecovery>(desktop_, "https://myvibrel.com/dashboard");
  std::unique_ptr<platform::WebView> view_;
};

using End = NavigationEnd;

End failure(COREWEBVIEW2_WEB_ERROR_STATUS status, std::optional<int> http_status = std::nullopt) {
  return End{false, status, http_status};
}

TEST_F(WebView2Recovery, AStartWithoutNetworkShowsTheErrorPageAndRecoversByItself) {
  ASSERT_THAT(engine().navigations, ElementsAre(kDashboard));
  engine().run_navigation(kDashboard,
                          failure(COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED));
  ASSERT_EQ(engine().program_pages.size(), 1u);
  EXPECT_THAT(platform::to_utf8(engine().program_pages[0]), HasSubstr("Server not found"));
  EXPECT_THAT(platform::to_utf8(engine().program_pages[0]),
              HasSubstr("https://myvibrel.com/dashboard"));
  // The program's page ending its own load is no page of the site: the retry stays.
  program_page_loads();
  EXPECT_EQ(view_->current_uri(), "https://myvibrel.com/dashboard");
  EXPECT_THAT(desktop_.timer_delays(), ElementsAre(3s));

  ASSERT_TRUE(desktop_.fire_next_timer());
  EXPECT_THAT(engine().navigations, ElementsAre(kDashboard, kDashboard));
  engine().run_navigation(kDashboard, failure(COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT));
  ASSERT_EQ(engine().program_pages.size(), 2u);
  EXPECT_THAT(platform::to_utf8(engine().program_pages[1]), HasSubstr("No connection"));
  program_page_loads();
  EXPECT_THAT(desktop_.timer_delays(), ElementsAre(6s));

  // The network is back: the dashboard shows, and nothing is tried again.
  ASSERT_TRUE(desktop_.fire_next_timer());
  engine().run_navigation(
      kDashboard,
      End{.success = true, .status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, .http_status = 200});
  EXPECT_EQ(engine().program_pages.size(), 2u);
  EXPECT_THAT(desktop_.timer_delays(), IsEmpty());
  EXPECT_EQ(view_->current_uri(), "https://myvibrel.com/dashboard");
}

TEST_F(WebView2Recovery, LoadsThatEndWithoutAnErrorToShowLeaveThePageAlone) {
  engine().run_navigation(kDashboard);
  struct Case {
    const char* what;
    const wchar_t* uri;
    End end;
  };
  const Case cases[] = {
      // The judge's own cancel: the engine ends the navigation as cancelled.
      {"refused", L"https://elsewhere.example/", End{}},
      {"cancelled", L"https://myvibrel.com/reports",
       failure(COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED)},
      {"sign-in declined", L"https://myvibrel.com/reports",
       failure(COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED)},
      // The server answered: its own page shows.
      {"not found", L"https://myvibrel.com/missing",
       failure(COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 404)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine().run_navigation(c.uri, c.end);
    EXPECT_THAT(engine().program_pages, IsEmpty());
    EXPECT_THAT(desktop_.timer_delays(), IsEmpty());
  }

  // One overtaken by the next ends quietly, and the next one's failure is
  // shown with its own address.
  UINT64 overtaken = engine().start_navigation(L"https://myvibrel.com/reports");
  UINT64 latest = engine().start_navigation(L"https://myvibrel.com/settings");
  engine().complete_navigation(overtaken,
                               failure(COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED));
  EXPECT_THAT(engine().program_pages, IsEmpty());
  engine().complete_navigation(latest, failure(COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED));
  ASSERT_EQ(engine().program_pages.size(), 1u);
  EXPECT_THAT(platform::to_utf8(engine().program_pages[0]), HasSubstr("Secure connection failed"));
  EXPECT_EQ(view_->current_uri(), "https://myvibrel.com/settings");
}

// The program's own documents, as the page scripts' guard checks them: by the
// top frame's origin, which must be one the view's script names. Only the
// service's pages over https and the program's local pages get the bridge
// and the run's key; a document of any other origin, or an opaque one, none.
TEST(WebView2WithPortableCode, ThePageScriptsRunOnlyInTheProgramsOwnDocuments) {
  auto origins = platform::webview2_page_script_origins(own_document_patterns());
  ASSERT_TRUE(origins) << origins.error().description;
  WebView2Rig rig;
  platform::WebViewConfig config = config_with({});
  config.page_scripts = {"window.bridge = 1;"};
  config.page_script_documents = own_document_patterns();
  auto view = rig.make_view(std::move(config));
  ASSERT_TRUE(view) << view.error().description;
  ASSERT_EQ(rig.engine.view->scripts.size(), 1u);
  std::string script = platform::to_utf8(rig.engine.view->scripts[0]);
  auto guarded = script.find(platform::webview2_page_script_scope("window.bridge = 1;"));
  ASSERT_NE(guarded, std::string::npos);
  std::string guard = script.substr(0, guarded);
  for (const std::string& origin : *origins) {
    EXPECT_THAT(guard, HasSubstr("origin !== '" + origin + "'"));
  }

  struct Case {
    const char* document;
    bool scripts;
  };
  const Case cases[] = {
      {"https://myvibrel.com/dashboard", true},
      {"https://www.myvibrel.com/", true},
      {"http://vibrel.localhost/index.html", true},
      {"http://myvibrel.com/dashboard", false},
      {"https://app.myvibrel.com/", false},
      {"https://myvibrel.com.elsewhere.example/", false},
      {"https://frame.example/", false},
      {"http://vibrel.localhost:8080/index.html", false},
      {"data:text/html,<p>made by a page</p>", false},
      {"about:blank", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    auto url = url::parse(c.document);
    ASSERT_TRUE(url);
    bool named = std::find(origins->begin(), origins->end(), url->origin()) != origins->end();
    EXPECT_EQ(named, c.scripts);
    EXPECT_EQ(is_own_document(*url), c.scripts);
  }
}

TEST(WebView2WithPortableCode, AfterTheBrowserProcessIsGoneANewViewShowsTheStoppedPage) {
  struct Case {
    const char* what;
    int environment_level;  // below 5: no BrowserProcessExited
    bool recovery;          // the program's page recovery installed
  };
  const Case cases[] = {
      {"BrowserProcessExited", 10, true},
      {"an old runtime: ProcessFailed alone", 4, true},
      {"no page recovery: the address is loaded again", 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScriptedPlatform desktop;
    WebView2Rig rig;
    rig.engine.environment_level = c.environment_level;
    auto recovery = std::make_shared<PageRecovery>(desktop, "https://myvibrel.com/dashboard");
    platform::WebViewHandlers handlers;
    if (c.recovery) PageRecovery::install(recovery, handlers);
    auto view = rig.make_view(config_with(std::move(handlers)));
    ASSERT_TRUE(view) << view.error().description;
    recovery->attach(**view);
    rig.engine.view->run_navigation(L"https://myvibrel.com/reports");
    ComPtr<ScriptedEnvironment> old_environment = rig.engine.environment;
    ComPtr<ScriptedController> old_controller = rig.engine.controller;
    ComPtr<ScriptedWebView> old_view = rig.engine.view;

    rig.engine.browser_process_exits();
    EXPECT_EQ(rig.engine.environments_created, 1);  // not within the engine's event
    pump_pending_messages();

    EXPECT_EQ(rig.engine.environments_created, 2);
    ASSERT_NE(rig.engine.controller.Get(), old_controller.Get());
    EXPECT_TRUE(old_controller->closed);
    EXPECT_EQ(old_view->registered_handlers(), 0u);
    EXPECT_EQ(old_environment->BrowserProcessExited.registered(), 0u);
    ScriptedWebView& engine = *rig.engine.view.Get();
    EXPECT_TRUE(rig.engine.controller->visible);
    EXPECT_EQ(rig.engine.settings->values["IsBuiltInErrorPageEnabled"], L"0");
    EXPECT_FALSE(engine.scripts.empty());
    if (c.recovery) {
      EXPECT_EQ((*view)->current_uri(), "https://myvibrel.com/reports");
      ASSERT_EQ(engine.program_pages.size(), 1u);
      std::string page = platform::to_utf8(engine.program_pages[0]);
      EXPECT_THAT(page, HasSubstr("This page stopped working"));
      EXPECT_THAT(page, HasSubstr("https://myvibrel.com/reports"));
      // The way back.
      (*view)->reload();
    }
    EXPECT_THAT(engine.navigations, ElementsAre(L"https://myvibrel.com/reports"));

    // The new view is watched as the first was: it recovers once more.
    rig.engine.browser_process_exits();
    pump_pending_messages();
    EXPECT_EQ(rig.engine.environments_created, 3);
  }
}

}  // namespace
}  // namespace vibrel::testing
