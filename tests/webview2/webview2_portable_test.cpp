// The WebView2 glue together with the portable code both backends share: the
// navigation judge and its hand-off, the bridge's dispatcher, the page
// recovery (failed loads, failed processes), each reached through the
// scripted engine's events, and the documents the page scripts run in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "access/access_control.h"
#include "engine/page_recovery.h"
#include "engine/site_permission_store.h"
#include "engine/site_permissions.h"
#include "navigation/judge_navigation.h"
#include "navigation/navigation_policy.h"
#include "navigation/own_documents.h"
#include "platform/scripted/scripted_platform.h"
#include "platform/win32/webview2_bridge.h"
#include "platform/win32/webview2_host_window.h"
#include "platform/win32/webview2_page_scripts.h"
#include "platform/win32/win32_site_permission_list.h"
#include "platform/win32/win32_site_permission_prompt.h"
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

// --- site permissions ------------------------------------------------------------

// A view whose permission requests go to the program's own site permissions,
// with answers kept in memory and remembered notification answers handed to
// the engine context, as the program wires them.
class WebView2SitePermissionTest : public ::testing::Test {
 protected:
  void SetUp() override { make(); }

  void make() {
    permissions_ = std::make_shared<SitePermissions>(store_, [this] {
      rig_.context->set_notification_permissions(store_->notification_permissions());
    });
    platform::WebViewHandlers handlers;
    handlers.site_permission_requested = [p = permissions_](platform::SitePermissionRequest r) {
      p->request(std::move(r));
    };
    handlers.site_permission_page_changed = [p = permissions_] { p->page_changed(); };
    handlers.remembered_site_permissions = [p = permissions_] { return p->remembered_answers(); };
    handlers.change_remembered_site_permission = [p = permissions_](
                                                     const std::string& id,
                                                     platform::RememberedChange change) {
      p->change_remembered(id, change);
    };
    auto view = rig_.make_view(config_with(std::move(handlers)));
    ASSERT_TRUE(view) << view.error().description;
    view_ = std::move(*view);
    engine().source = kPage;
  }

  ScriptedWebView& engine() { return *rig_.engine.view.Get(); }
  HWND host() {
    return FindWindowExW(rig_.window.hwnd(), nullptr, platform::kWebView2HostClassName, nullptr);
  }
  HWND bar() {
    return FindWindowExW(host(), nullptr, platform::kSitePermissionPromptClassName, nullptr);
  }
  std::string bar_text() {
    wchar_t buffer[512] = {};
    GetWindowTextW(bar(), buffer, 512);
    return platform::to_utf8(buffer);
  }
  void click_on(RECT part) {
    SendMessageW(bar(), WM_LBUTTONUP, 0,
                 MAKELPARAM((part.left + part.right) / 2, (part.top + part.bottom) / 2));
  }
  // Lets the prompt's first moment, when it answers nothing, go by.
  static void wait_out_the_guard() {
    Sleep(static_cast<DWORD>(platform::kPromptAnswerDelay.count()) + 100);
  }
  static std::string prompt_for(const std::string& origin, platform::SitePermissionKind kind) {
    return site_permission_prompt(origin, {kind}).message;
  }

  // The main frame goes to a new page, as the engine tells it.
  void show_page(const wchar_t* uri) {
    UINT64 id = engine().start_navigation(uri);
    auto loading = make_scripted<ScriptedContentLoadingArgs>();
    engine().ContentLoading.raise(rig_.engine.view.Get(), loading.Get());
    engine().complete_navigation(id, {});
  }

  // Runs `trigger`, then what the view posted, the site permission lists it
  // opens included: each list is handed to `act` on another thread as it
  // shows (the view's thread runs the list meanwhile), then closed.
  struct ListsSeen {
    int shown = 0;
    bool during_trigger = false;  // a list showed before `trigger` returned
  };
  static ListsSeen run_lists(const std::function<void()>& trigger,
                             const std::function<void(HWND list)>& act) {
    std::atomic<bool> done{false};
    std::atomic<bool> triggering{true};
    ListsSeen seen;
    std::thread reader([&] {
      HWND last = nullptr;
      while (!done) {
        HWND list = FindWindowW(platform::kSitePermissionListClassName, nullptr);
        if (list && list != last && IsWindowVisible(list)) {
          ++seen.shown;
          seen.during_trigger = seen.during_trigger || triggering;
          last = list;
          act(list);
          PostMessageW(list, WM_CLOSE, 0, 0);
        }
        Sleep(20);
      }
    });
    trigger();
    triggering = false;
    pump_pending_messages();
    // A second list, wrongly opened, shows up meanwhile.
    for (int i = 0; i < 10; ++i) {
      Sleep(20);
      pump_pending_messages();
    }
    done = true;
    reader.join();
    return seen;
  }
  static std::vector<std::string> lines_of(HWND list) {
    HWND box = GetDlgItem(list, platform::kSitePermissionListLinesId);
    std::vector<std::string> lines;
    auto count = SendMessageW(box, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring line(static_cast<std::size_t>(SendMessageW(box, LB_GETTEXTLEN, i, 0)) + 1, 0);
      line.resize(static_cast<std::size_t>(
          SendMessageW(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()))));
      lines.push_back(platform::to_utf8(line));
    }
    return lines;
  }
  // Selects the line that names `site`, as a click on it does, and presses `button`.
  static void change_line(HWND list, const std::string& site, int button) {
    HWND box = GetDlgItem(list, platform::kSitePermissionListLinesId);
    auto lines = lines_of(list);
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(site); });
    if (at == lines.end()) return;
    SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(at - lines.begin()), 0);
    SendMessageW(list, WM_COMMAND, MAKEWPARAM(platform::kSitePermissionListLinesId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(box));
    HWND pressed = GetDlgItem(list, button);
    if (!IsWindowEnabled(pressed)) return;
    SendMessageW(list, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(pressed));
  }
  static bool says_nothing_is_remembered(HWND list) {
    HWND empty = FindWindowExW(list, nullptr, L"STATIC", L"No answers are remembered.");
    return empty && IsWindowVisible(empty);
  }

  static constexpr wchar_t kPage[] = L"https://myvibrel.com/dashboard";
  WebView2Rig rig_;
  std::shared_ptr<SitePermissionStore> store_ = std::make_shared<SitePermissionStore>();
  std::shared_ptr<SitePermissions> permissions_;
  std::unique_ptr<platform::WebView> view_;
};

// The page's request waits in a bar that takes no focus and ignores the first
// moment's clicks; Allow reaches the engine once, the engine keeps nothing of
// it, and the answer is remembered: the next request is allowed without a
// prompt and the profile learns the notification answer.
TEST_F(WebView2SitePermissionTest, AllowInTheBarReachesTheEngineOnceAndIsRemembered) {
  auto args = engine().request_permission(kPage, COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS);
  EXPECT_TRUE(args->handled);
  EXPECT_FALSE(args->saves_in_profile);
  ASSERT_TRUE(args->deferral);
  EXPECT_EQ(args->deferral->completed, 0);
  ASSERT_NE(bar(), nullptr);
  EXPECT_TRUE(IsWindowVisible(bar()));
  EXPECT_EQ(bar_text(),
            prompt_for("https://myvibrel.com", platform::SitePermissionKind::Notifications));
  EXPECT_NE(GetFocus(), bar());
  EXPECT_EQ(SendMessageW(bar(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(rig_.window.hwnd()),
                         MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);

  click_on(platform::site_permission_prompt_parts(bar()).allow);  // too soon to count
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(args->deferral->completed, 0);
  wait_out_the_guard();
  click_on(platform::site_permission_prompt_parts(bar()).allow);
  EXPECT_EQ(bar(), nullptr);
  EXPECT_EQ(args->state, COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  EXPECT_EQ(args->deferral->completed, 1);

  auto again = engine().request_permission(kPage, COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS);
  EXPECT_EQ(bar(), nullptr);
  EXPECT_EQ(again->state, COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  EXPECT_EQ(again->deferral->completed, 1);
  pump_pending_messages();
  ScriptedProfile& profile = *rig_.engine.profile.Get();
  EXPECT_THAT(profile.permission_states,
              ElementsAre(PermissionStateSet{COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS,
                                             L"https://myvibrel.com",
                                             COREWEBVIEW2_PERMISSION_STATE_ALLOW}));
  EXPECT_EQ(profile.permission_states_completed, 1);
}

// A framed site's request comes from its frame, is heard there only, and is
// named by the frame's own origin; where the runtime has no frame event the
// view's event names it by the address the engine gives. A frame that goes
// takes its registrations with it.
TEST_F(WebView2SitePermissionTest, AFramedSitesRequestIsNamedByItsOwnOrigin) {
  auto frame = engine().create_frame();
  ASSERT_EQ(frame->PermissionRequested.registered(), 1u);
  auto args = engine().request_permission(L"https://maps.example/embed?q=1",
                                          COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, frame.Get());
  EXPECT_EQ(args->raised_on_view, 0);
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(bar_text(), prompt_for("https://maps.example", platform::SitePermissionKind::Location));
  wait_out_the_guard();
  click_on(platform::site_permission_prompt_parts(bar()).block);
  EXPECT_EQ(args->state, COREWEBVIEW2_PERMISSION_STATE_DENY);
  EXPECT_EQ(args->deferral->completed, 1);
  EXPECT_EQ(store_->find({"https://maps.example", platform::SitePermissionKind::Location, ""}),
            SiteAnswer::Block);
  EXPECT_EQ(store_->find({"https://myvibrel.com", platform::SitePermissionKind::Location, ""}),
            std::nullopt);
  frame->destroy();
  EXPECT_EQ(frame->PermissionRequested.registered(), 0u);
  EXPECT_EQ(frame->Destroyed.registered(), 0u);

  auto old_frame = engine().create_frame(2);
  EXPECT_EQ(old_frame->PermissionRequested.registered(), 0u);
  auto from_view = engine().request_permission(
      L"https://video.example/", COREWEBVIEW2_PERMISSION_KIND_CAMERA, old_frame.Get(), 1);
  EXPECT_EQ(from_view->raised_on_view, 1);
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(bar_text(), prompt_for("https://video.example", platform::SitePermissionKind::Camera));
}

// What the program does not ask about is answered at once, with nothing shown:
// a document without an origin of its own, and the kinds nobody is asked
// about. Several downloads are left to the view's own download question.
TEST_F(WebView2SitePermissionTest, RequestsNobodyIsAskedAboutAreAnsweredAtOnce) {
  struct Case {
    const wchar_t* uri;
    COREWEBVIEW2_PERMISSION_KIND kind;
    COREWEBVIEW2_PERMISSION_STATE state;
  };
  const Case cases[] = {
      {L"data:text/html,<script>Notification.requestPermission()</script>",
       COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {L"not an address", COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {L"", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {kPage, COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {kPage, COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {kPage, COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT, COREWEBVIEW2_PERMISSION_STATE_DENY},
      {kPage, COREWEBVIEW2_PERMISSION_KIND(99), COREWEBVIEW2_PERMISSION_STATE_DENY},
      {kPage, COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS,
       COREWEBVIEW2_PERMISSION_STATE_ALLOW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.uri) + " " + std::to_string(c.kind));
    auto args = engine().request_permission(c.uri, c.kind);
    EXPECT_EQ(args->state, c.state);
    EXPECT_FALSE(args->saves_in_profile);
    if (args->deferral) {
      EXPECT_EQ(args->deferral->completed, 1);
    }
    EXPECT_EQ(bar(), nullptr);
  }
  EXPECT_TRUE(store_->answers().empty());
}

// A prompt dismissed with Esc refuses this page only; a new page withdraws
// what waits, refused, and the view going does the same.
TEST_F(WebView2SitePermissionTest, WhatWaitsIsRefusedWhenDismissedOrThePageOrTheViewGoes) {
  auto first = engine().request_permission(kPage, COREWEBVIEW2_PERMISSION_KIND_MICROPHONE);
  ASSERT_NE(bar(), nullptr);
  wait_out_the_guard();
  SendMessageW(bar(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(bar(), nullptr);
  EXPECT_EQ(first->state, COREWEBVIEW2_PERMISSION_STATE_DENY);
  EXPECT_EQ(first->deferral->completed, 1);
  EXPECT_TRUE(store_->answers().empty());
  auto repeat = engine().request_permission(kPage, COREWEBVIEW2_PERMISSION_KIND_MICROPHONE);
  EXPECT_EQ(bar(), nullptr);
  EXPECT_EQ(repeat->state, COREWEBVIEW2_PERMISSION_STATE_DENY);

  show_page(L"https://myvibrel.com/reports");
  auto asked = engine().request_permission(L"https://myvibrel.com/reports",
                                           COREWEBVIEW2_PERMISSION_KIND_MICROPHONE);
  ASSERT_NE(bar(), nullptr);
  show_page(L"https://myvibrel.com/settings");
  EXPECT_EQ(bar(), nullptr);
  EXPECT_EQ(asked->state, COREWEBVIEW2_PERMISSION_STATE_DENY);
  EXPECT_EQ(asked->deferral->completed, 1);

  auto waiting = engine().request_permission(L"https://myvibrel.com/settings",
                                             COREWEBVIEW2_PERMISSION_KIND_CAMERA);
  ASSERT_NE(bar(), nullptr);
  view_.reset();
  pump_pending_messages();
  EXPECT_EQ(waiting->state, COREWEBVIEW2_PERMISSION_STATE_DENY);
  EXPECT_EQ(waiting->deferral->completed, 1);
  EXPECT_EQ(engine().PermissionRequested.registered(), 0u);
  EXPECT_EQ(engine().FrameCreated.registered(), 0u);
}

// The remembered notification answers reach the profile as a view is made,
// and a change made later reaches it too: a forgotten one goes back to the
// engine's default.
TEST_F(WebView2SitePermissionTest, RememberedNotificationAnswersAreGivenToTheProfile) {
  view_.reset();
  store_->remember({"https://myvibrel.com", platform::SitePermissionKind::Notifications, ""},
                   SiteAnswer::Allow);
  store_->remember({"https://ads.example", platform::SitePermissionKind::Notifications, ""},
                   SiteAnswer::Block);
  store_->remember({"https://maps.example", platform::SitePermissionKind::Location, ""},
                   SiteAnswer::Allow);
  rig_.context->set_notification_permissions(store_->notification_permissions());
  make();
  ScriptedProfile& profile = *rig_.engine.profile.Get();
  using State = PermissionStateSet;
  constexpr auto kNotifications = COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS;
  EXPECT_THAT(
      profile.permission_states,
      ::testing::UnorderedElementsAre(
          State{kNotifications, L"https://myvibrel.com", COREWEBVIEW2_PERMISSION_STATE_ALLOW},
          State{kNotifications, L"https://ads.example", COREWEBVIEW2_PERMISSION_STATE_DENY}));

  profile.permission_states.clear();
  std::string forgotten;
  for (const auto& answer : permissions_->remembered_answers()) {
    if (answer.site.find("ads.example") != std::string::npos) forgotten = answer.id;
  }
  ASSERT_FALSE(forgotten.empty());
  permissions_->change_remembered(forgotten, platform::RememberedChange::Forget);
  EXPECT_THAT(profile.permission_states, ElementsAre(State{kNotifications, L"https://ads.example",
                                                           COREWEBVIEW2_PERMISSION_STATE_DEFAULT}));
  pump_pending_messages();
}

// Ctrl+I is the program's: the page never gets it, and once the engine's
// callback has returned the list of remembered answers opens over the
// window, modal, once however often the key repeats. A change made there
// reaches the remembered answers and the list shows it; with nothing left it
// says so.
TEST_F(WebView2SitePermissionTest, CtrlIOpensTheRememberedAnswersWhereTheyAreChanged) {
  store_->remember({"https://maps.example", platform::SitePermissionKind::Location, ""},
                   SiteAnswer::Allow);
  store_->remember({"https://ads.example", platform::SitePermissionKind::Notifications, ""},
                   SiteAnswer::Block);
  ScriptedController& controller = *rig_.engine.controller.Get();
  ComPtr<ScriptedAcceleratorKeyPressedArgs> key, repeated;
  auto press = [&] {
    key = controller.press_key('I', {.control = true});
    repeated = controller.press_key('I', {.control = true});
  };
  struct Seen {
    HWND owner = nullptr;
    bool owner_enabled = true;
    bool said_empty_at_first = true;
    std::vector<std::string> first, blocked, forgotten, emptied;
    bool says_empty_at_last = false;
  } seen;
  ListsSeen lists = run_lists(press, [&](HWND list) {
    seen.owner = GetWindow(list, GW_OWNER);
    seen.owner_enabled = IsWindowEnabled(seen.owner) != FALSE;
    seen.said_empty_at_first = says_nothing_is_remembered(list);
    seen.first = lines_of(list);
    change_line(list, "maps.example", platform::kSitePermissionListBlockId);
    seen.blocked = lines_of(list);
    change_line(list, "ads.example", platform::kSitePermissionListForgetId);
    seen.forgotten = lines_of(list);
    change_line(list, "maps.example", platform::kSitePermissionListForgetId);
    seen.emptied = lines_of(list);
    seen.says_empty_at_last = says_nothing_is_remembered(list);
  });

  EXPECT_TRUE(key->handled);
  EXPECT_TRUE(repeated->handled);
  EXPECT_FALSE(lists.during_trigger) << "opened inside the engine's callback";
  EXPECT_EQ(lists.shown, 1);
  EXPECT_EQ(seen.owner, rig_.window.hwnd());
  EXPECT_FALSE(seen.owner_enabled);
  EXPECT_TRUE(IsWindowEnabled(rig_.window.hwnd()));
  EXPECT_FALSE(seen.said_empty_at_first);
  EXPECT_THAT(seen.first, ::testing::UnorderedElementsAre("maps.example — Location: Allowed",
                                                          "ads.example — Notifications: Blocked"));
  EXPECT_THAT(seen.blocked, ::testing::UnorderedElementsAre("maps.example — Location: Blocked",
                                                            "ads.example — Notifications: Blocked"));
  EXPECT_THAT(seen.forgotten, ElementsAre("maps.example — Location: Blocked"));
  EXPECT_THAT(seen.emptied, IsEmpty());
  EXPECT_TRUE(seen.says_empty_at_last);
  EXPECT_TRUE(store_->answers().empty());

  // Closed, it opens again.
  store_->remember({"https://maps.example", platform::SitePermissionKind::Camera, ""},
                   SiteAnswer::Allow);
  std::vector<std::string> again;
  EXPECT_EQ(run_lists([&] { controller.press_key('I', {.control = true}); },
                      [&](HWND list) { again = lines_of(list); })
                .shown,
            1);
  EXPECT_THAT(again, ElementsAre("maps.example — Camera: Allowed"));
}

// Every other key, and Ctrl+I with more held or let go, is left to the page;
// the view going takes its key handler with it.
TEST_F(WebView2SitePermissionTest, OtherKeysAreLeftToThePage) {
  struct Case {
    UINT key;
    HeldKeys held;
    bool released;
  };
  const Case cases[] = {
      {'I', {}, false},
      {'I', {.control = true}, true},
      {'I', {.control = true, .shift = true}, false},
      {'I', {.control = true, .alt = true}, false},
      {'I', {.alt = true}, false},
      {'O', {.control = true}, false},
      {VK_F5, {}, false},
  };
  ScriptedController& controller = *rig_.engine.controller.Get();
  auto press = [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.key) + (c.held.control ? " ctrl" : "") +
                   (c.held.alt ? " alt" : "") + (c.held.shift ? " shift" : "") +
                   (c.released ? " up" : ""));
      auto key = controller.press_key(c.key, c.held, c.released);
      EXPECT_FALSE(key->handled);
    }
  };
  EXPECT_EQ(run_lists(press, [](HWND) {}).shown, 0);
  EXPECT_EQ(controller.AcceleratorKeyPressed.registered(), 1u);
  view_.reset();
  pump_pending_messages();
  EXPECT_EQ(controller.AcceleratorKeyPressed.registered(), 0u);
}

}  // namespace
}  // namespace vibrel::testing
