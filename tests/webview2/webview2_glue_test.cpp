// The WebView2 glue driven through the SDK's own interfaces, with the engine
// scripted: what it gives the engine, and how it translates the engine's
// events for the view's handlers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/authentication_gate.h"
#include "platform/site_permission_request.h"
#include "platform/win32/webview2_bridge.h"
#include "platform/win32/webview2_drops.h"
#include "platform/win32/webview2_host_window.h"
#include "platform/win32/webview2_local_requests.h"
#include "platform/win32/webview2_notifications.h"
#include "platform/win32/webview2_page_scripts.h"
#include "platform/win32/webview2_print.h"
#include "platform/win32/win32_credentials_dialog.h"
#include "platform/win32/win32_download_notice.h"
#include "platform/win32/win32_notification_toast.h"
#include "platform/win32/win32_screen_notice.h"
#include "platform/win32/win32_script_dialog.h"
#include "platform/win32/win32_window.h"
#include "scripted_webview2_engine.h"
#include "webview2_test_window.h"

namespace vibrel::testing {
namespace {

using platform::EngineEnvironmentOptions;
using platform::Frame;
using platform::NavigationRequest;
using platform::Redirect;
using platform::ReleaseChannel;
using platform::ScrollBarStyle;
using platform::UserGesture;
using platform::WebViewConfig;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::wstring take(LPWSTR text) {
  std::wstring out = text ? text : L"";
  CoTaskMemFree(text);
  return out;
}

WebViewConfig basic_config() {
  WebViewConfig config;
  config.label = "main";
  config.start_url = "https://myvibrel.com/dashboard";
  return config;
}

// --- the environment ----------------------------------------------------------

struct OptionsCase {
  EngineEnvironmentOptions options;
  COREWEBVIEW2_RELEASE_CHANNELS channels;
  COREWEBVIEW2_CHANNEL_SEARCH_KIND search_kind;
  COREWEBVIEW2_SCROLLBAR_STYLE scroll_bar_style;
};

TEST(WebView2Environment, TheEngineIsCreatedWithEveryOptionAsGiven) {
  EngineEnvironmentOptions ours{.additional_browser_arguments =
                                    "--disable-features=msWebOOUI,msPdfOOUI,"
                                    "msSmartScreenProtection --autoplay-policy=no-user-gesture-"
                                    "required",
                                .language = "pt-PT",
                                .target_compatible_browser_version = "145.0.3800.47",
                                .are_browser_extensions_enabled = false,
                                .scroll_bar_style = ScrollBarStyle::Default,
                                .is_tracking_prevention_enabled = true,
                                .allow_single_sign_on_using_os_primary_account = false,
                                .exclusive_user_data_folder_access = false,
                                .is_custom_crash_reporting_enabled = false,
                                .release_channels = {ReleaseChannel::Stable, ReleaseChannel::Beta,
                                                     ReleaseChannel::Dev, ReleaseChannel::Canary}};
  // Every flag the other way round, and the channels searched from the least stable.
  EngineEnvironmentOptions opposite{
      .additional_browser_arguments = "",
      .language = "en-US",
      .target_compatible_browser_version = "1.0",
      .are_browser_extensions_enabled = true,
      .scroll_bar_style = ScrollBarStyle::FluentOverlay,
      .is_tracking_prevention_enabled = false,
      .allow_single_sign_on_using_os_primary_account = true,
      .exclusive_user_data_folder_access = true,
      .is_custom_crash_reporting_enabled = true,
      .release_channels = {ReleaseChannel::Canary, ReleaseChannel::Stable}};
  const OptionsCase cases[] = {
      {ours, COREWEBVIEW2_RELEASE_CHANNELS(15), COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE,
       COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT},
      {opposite, COREWEBVIEW2_RELEASE_CHANNELS(9), COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE,
       COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(c.options.language);
    ScriptedWebView2Engine engine;
    auto context = platform::create_webview2_engine_context(
        std::filesystem::path(L"C:\\profile\\com.myvibrel.app"), c.options,
        &ScriptedWebView2Engine::create_environment);
    ASSERT_TRUE(context) << context.error().description;
    EXPECT_FALSE(engine.browser_folder);
    EXPECT_EQ(engine.user_data_folder, L"C:\\profile\\com.myvibrel.app");
    EXPECT_EQ((*context)->user_data_folder(),
              std::filesystem::path(L"C:\\profile\\com.myvibrel.app"));

    ICoreWebView2EnvironmentOptions* options = engine.options.Get();
    ASSERT_NE(options, nullptr);
    LPWSTR text = nullptr;
    BOOL flag = FALSE;
    ASSERT_EQ(options->get_AdditionalBrowserArguments(&text), S_OK);
    EXPECT_EQ(take(text), platform::to_wide(c.options.additional_browser_arguments));
    ASSERT_EQ(options->get_Language(&text), S_OK);
    EXPECT_EQ(take(text), platform::to_wide(c.options.language));
    ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&text), S_OK);
    EXPECT_EQ(take(text), platform::to_wide(c.options.target_compatible_browser_version));
    ASSERT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&flag), S_OK);
    EXPECT_EQ(flag != FALSE, c.options.allow_single_sign_on_using_os_primary_account);

    auto o2 = platform::query<ICoreWebView2EnvironmentOptions2>(
        options, IID_ICoreWebView2EnvironmentOptions2);
    auto o3 = platform::query<ICoreWebView2EnvironmentOptions3>(
        options, IID_ICoreWebView2EnvironmentOptions3);
    auto o4 = platform::query<ICoreWebView2EnvironmentOptions4>(
        options, IID_ICoreWebView2EnvironmentOptions4);
    auto o5 = platform::query<ICoreWebView2EnvironmentOptions5>(
        options, IID_ICoreWebView2EnvironmentOptions5);
    auto o6 = platform::query<ICoreWebView2EnvironmentOptions6>(
        options, IID_ICoreWebView2EnvironmentOptions6);
    auto o7 = platform::query<ICoreWebView2EnvironmentOptions7>(
        options, IID_ICoreWebView2EnvironmentOptions7);
    auto o8 = platform::query<ICoreWebView2EnvironmentOptions8>(
        options, IID_ICoreWebView2EnvironmentOptions8);
    ASSERT_TRUE(o2 && o3 && o4 && o5 && o6 && o7 && o8);
    ASSERT_EQ(o2->get_ExclusiveUserDataFolderAccess(&flag), S_OK);
    EXPECT_EQ(flag != FALSE, c.options.exclusive_user_data_folder_access);
    ASSERT_EQ(o3->get_IsCustomCrashReportingEnabled(&flag), S_OK);
    EXPECT_EQ(flag != FALSE, c.options.is_custom_crash_reporting_enabled);
    UINT32 schemes = 7;
    ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
    ASSERT_EQ(o4->GetCustomSchemeRegistrations(&schemes, &registrations), S_OK);
    EXPECT_EQ(schemes, 0u);
    ASSERT_EQ(o5->get_EnableTrackingPrevention(&flag), S_OK);
    EXPECT_EQ(flag != FALSE, c.options.is_tracking_prevention_enabled);
    ASSERT_EQ(o6->get_AreBrowserExtensionsEnabled(&flag), S_OK);
    EXPECT_EQ(flag != FALSE, c.options.are_browser_extensions_enabled);
    COREWEBVIEW2_RELEASE_CHANNELS channels{};
    COREWEBVIEW2_CHANNEL_SEARCH_KIND search_kind{};
    COREWEBVIEW2_SCROLLBAR_STYLE scroll_bar_style{};
    ASSERT_EQ(o7->get_ReleaseChannels(&channels), S_OK);
    EXPECT_EQ(channels, c.channels);
    ASSERT_EQ(o7->get_ChannelSearchKind(&search_kind), S_OK);
    EXPECT_EQ(search_kind, c.search_kind);
    ASSERT_EQ(o8->get_ScrollBarStyle(&scroll_bar_style), S_OK);
    EXPECT_EQ(scroll_bar_style, c.scroll_bar_style);
  }
}

TEST(WebView2Environment, AFailureOfTheEngineIsAnErrorNamingItsCode) {
  struct Case {
    HRESULT start;
    HRESULT completion;
    const char* code;
  };
  for (Case c : {Case{HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), S_OK, "0x80070002"},
                 Case{S_OK, E_ACCESSDENIED, "0x80070005"}}) {
    ScriptedWebView2Engine engine;
    engine.start_result = c.start;
    engine.environment_result = c.completion;
    auto context = platform::create_webview2_engine_context(
        std::nullopt, {}, &ScriptedWebView2Engine::create_environment);
    ASSERT_FALSE(context);
    EXPECT_THAT(context.error().description, HasSubstr(c.code));
    EXPECT_FALSE(engine.user_data_folder);  // none given: the engine's own default
  }
}

// The engine completes through the thread's messages: the wait must dispatch
// them, handle other windows' messages meanwhile, and leave a quit request
// for the loop that owns it.
TEST(WebView2Environment, TheWaitDispatchesWindowMessagesAndKeepsAQuitRequest) {
  ScriptedWebView2Engine engine;
  TestWindow window;
  bool resized_meanwhile = false;
  engine.later([&] {
    SetWindowPos(window.hwnd(), nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOMOVE);
    resized_meanwhile = true;
  });
  PostQuitMessage(3);
  auto context = platform::create_webview2_engine_context(
      std::nullopt, {}, &ScriptedWebView2Engine::create_environment);
  ASSERT_TRUE(context) << context.error().description;
  EXPECT_TRUE(resized_meanwhile);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
}

// --- the view -----------------------------------------------------------------

class WebView2ViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::WebView> make(WebViewConfig config = basic_config()) {
    auto view = rig_.make_view(std::move(config));
    EXPECT_TRUE(view) << (view ? "" : view.error().description);
    return view ? std::move(*view) : nullptr;
  }
  ScriptedWebView& engine_view() { return *rig_.engine.view.Get(); }

  WebView2Rig rig_;
};

TEST_F(WebView2ViewTest, TheControllerFillsTheWindowAndTheViewGetsItsSettingsAndStartPage) {
  WebViewConfig config = basic_config();
  config.preferred_color_scheme = platform::Theme::Dark;
  config.page_scripts = {"window.first = 1;", "window.second = 2;"};
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  ScriptedWebView2Engine& engine = rig_.engine;

  ASSERT_TRUE(engine.environment->controller_options);
  EXPECT_EQ(engine.environment->controller_options->in_private, false);
  ScriptedController& controller = *engine.controller.Get();
  HWND host = GetParent(controller.engine_window);
  ASSERT_NE(host, nullptr);
  wchar_t class_name[64];
  GetClassNameW(host, class_name, 64);
  EXPECT_STREQ(class_name, platform::kWebView2HostClassName);
  EXPECT_EQ(GetParent(host), rig_.window.hwnd());
  EXPECT_EQ(GetWindowLongW(host, GWL_STYLE) & (WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE),
            WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE);
  RECT client = rig_.window.client();
  ASSERT_FALSE(controller.bounds.empty());
  EXPECT_TRUE(EqualRect(&controller.bounds.back(), &client));
  EXPECT_EQ(controller.allow_external_drop, false);
  EXPECT_TRUE(controller.visible);
  EXPECT_GE(controller.focus_moves, 1);

  std::map<std::string, std::wstring> expected{{"AreDefaultScriptDialogsEnabled", L"0"},
                                               {"IsStatusBarEnabled", L"0"},
                                               {"AreDefaultContextMenusEnabled", L"1"},
                                               {"IsZoomControlEnabled", L"0"},
                                               {"IsPinchZoomEnabled", L"0"},
                                               {"AreDevToolsEnabled", L"0"},
                                               {"IsScriptEnabled", L"1"},
                                               // the program's own error page
                                               {"IsBuiltInErrorPageEnabled", L"0"},
                                               {"IsGeneralAutofillEnabled", L"1"},
                                               {"IsSwipeNavigationEnabled", L"0"},
                                               {"IsNonClientRegionSupportEnabled", L"1"}};
  // The user agent and the browser keys are left to the engine: never put.
  EXPECT_EQ(engine.settings->values, expected);
  EXPECT_EQ(engine.profile->color_scheme, COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK);

  // One script, added once: print taken over and the channel first, the page
  // scripts in their order, the channel taken away last; all before the
  // start page.
  ASSERT_EQ(engine_view().scripts.size(), 1u);
  std::string script = platform::to_utf8(engine_view().scripts[0]);
  std::string channel = platform::webview2_print_script() + platform::webview2_channel_script();
  std::string cleanup = platform::webview2_channel_cleanup_script();
  std::string first = platform::webview2_page_script_scope("window.first = 1;");
  std::string second = platform::webview2_page_script_scope("window.second = 2;");
  EXPECT_TRUE(script.starts_with(channel));
  EXPECT_TRUE(script.ends_with(cleanup));
  auto first_at = script.find(first);
  auto second_at = script.find(second);
  ASSERT_NE(first_at, std::string::npos);
  ASSERT_NE(second_at, std::string::npos);
  EXPECT_GE(first_at, channel.size());
  EXPECT_GT(second_at, first_at);
  EXPECT_LE(second_at + second.size(), script.size() - cleanup.size());
  EXPECT_THAT(engine_view().navigations, ElementsAre(L"https://myvibrel.com/dashboard"));
}

TEST_F(WebView2ViewTest, SettingsTheRuntimeLacksAreSkippedAndAFailingOneFailsTheView) {
  struct Case {
    int level;
    std::string failing;
    bool made;
    std::vector<std::string> set;
  };
  const std::vector<std::string> base{"AreDefaultContextMenusEnabled",
                                      "AreDefaultScriptDialogsEnabled",
                                      "AreDevToolsEnabled",
                                      "IsBuiltInErrorPageEnabled",
                                      "IsScriptEnabled",
                                      "IsStatusBarEnabled",
                                      "IsZoomControlEnabled"};
  const Case cases[] = {
      {1, "", true, base},
      // A runtime too old for the property: skipped.
      {8,
       "IsNonClientRegionSupportEnabled",
       true,
       {"AreDefaultContextMenusEnabled", "AreDefaultScriptDialogsEnabled", "AreDevToolsEnabled",
        "IsBuiltInErrorPageEnabled",
        "IsGeneralAutofillEnabled", "IsPinchZoomEnabled", "IsScriptEnabled", "IsStatusBarEnabled",
        "IsSwipeNavigationEnabled", "IsZoomControlEnabled"}},
      // The interface is there and the call fails: the view is not made.
      {9, "IsNonClientRegionSupportEnabled", false, {}},
      {9, "AreDevToolsEnabled", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.failing);
    WebView2Rig rig;
    rig.engine.settings_level = c.level;
    rig.engine.failing_setting = c.failing;
    auto view = rig.make_view(basic_config());
    ASSERT_EQ(bool(view), c.made);
    if (!view) {
      EXPECT_THAT(view.error().description, HasSubstr(c.failing));
      EXPECT_THAT(view.error().description, HasSubstr("0x80070005"));
      EXPECT_TRUE(rig.engine.controller->closed);
      EXPECT_EQ(rig.engine.view->registered_handlers(), 0u);
      continue;
    }
    std::vector<std::string> set;
    for (const auto& [property, value] : rig.engine.settings->values) set.push_back(property);
    EXPECT_EQ(set, c.set);
  }
}

TEST_F(WebView2ViewTest, AnOldRuntimeGetsAPlainControllerAndKeepsItsOwnDownloadsAndColours) {
  rig_.engine.environment_level = 9;
  rig_.engine.web_view_level = 3;
  WebViewConfig config = basic_config();
  config.handlers.download_starting = [](const platform::DownloadRequest&) {
    return platform::DownloadDecision{};
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  EXPECT_FALSE(rig_.engine.environment->controller_options);
  EXPECT_EQ(engine_view().DownloadStarting.registered(), 0u);
  EXPECT_FALSE(rig_.engine.profile->color_scheme);
}

TEST_F(WebView2ViewTest, ControllerFailureIsAnErrorAndLeavesNoWindowBehind) {
  rig_.engine.controller_result = E_FAIL;
  auto view = rig_.make_view(basic_config());
  ASSERT_FALSE(view);
  EXPECT_THAT(view.error().description, HasSubstr("0x80004005"));
  EXPECT_EQ(FindWindowExW(rig_.window.hwnd(), nullptr, platform::kWebView2HostClassName, nullptr),
            nullptr);
}

// The waits for the engine dispatch the program's own messages: a window
// closed during any of them fails the view's creation, and nothing is
// touched afterwards.
TEST(WebView2Creation, AWindowClosedDuringAnyWaitFailsTheViewCleanly) {
  enum class During { Environment, Controller, PageScripts };
  for (During during : {During::Environment, During::Controller, During::PageScripts}) {
    SCOPED_TRACE(static_cast<int>(during));
    WebView2Rig rig;
    HWND parent = rig.window.hwnd();
    auto close = [&rig, parent] { rig.engine.later([parent] { DestroyWindow(parent); }); };
    if (during != During::Environment) {
      auto made = platform::create_webview2_engine_context(
          std::filesystem::path(L"C:\\users\\test\\AppData\\Local\\com.myvibrel.app"), {},
          &ScriptedWebView2Engine::create_environment);
      ASSERT_TRUE(made);
      rig.context = *made;
    }
    bool armed = true;
    if (during == During::PageScripts) {
      rig.engine.script_added = [&armed, close] {
        if (std::exchange(armed, false)) close();
      };
    } else {
      close();
    }
    auto view = rig.make_view(basic_config());
    ASSERT_FALSE(view);
    EXPECT_FALSE(IsWindow(parent));
    if (rig.engine.view) EXPECT_EQ(rig.engine.view->registered_handlers(), 0u);
    if (rig.engine.controller) EXPECT_TRUE(rig.engine.controller->closed);
  }
}

// A resize during any of the waits for the engine reaches the engine: the
// host follows its window all along, and the controller gets the latest size.
TEST(WebView2Creation, AResizeDuringAnyWaitReachesTheControllersBounds) {
  enum class During { Environment, Controller, PageScripts };
  for (During during : {During::Environment, During::Controller, During::PageScripts}) {
    SCOPED_TRACE(static_cast<int>(during));
    WebView2Rig rig;
    HWND parent = rig.window.hwnd();
    RECT before = rig.window.client();
    bool resized = false;
    auto resize = [&rig, &resized, parent] {
      rig.engine.later([&resized, parent] {
        RECT frame{0, 0, 640, 480};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        SetWindowPos(parent, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOZORDER | SWP_NOMOVE);
        resized = true;
      });
    };
    if (during != During::Environment) {
      auto made = platform::create_webview2_engine_context(
          std::filesystem::path(L"C:\\users\\test\\AppData\\Local\\com.myvibrel.app"), {},
          &ScriptedWebView2Engine::create_environment);
      ASSERT_TRUE(made);
      rig.context = *made;
    }
    bool armed = true;
    if (during == During::PageScripts) {
      rig.engine.script_added = [&armed, resize] {
        if (std::exchange(armed, false)) resize();
      };
    } else {
      resize();
    }
    auto view = rig.make_view(basic_config());
    ASSERT_TRUE(view) << view.error().description;
    ASSERT_TRUE(resized);  // within the creation, nothing dispatched since
    RECT client = rig.window.client();
    EXPECT_FALSE(EqualRect(&client, &before));
    ScriptedController& controller = *rig.engine.controller.Get();
    ASSERT_FALSE(controller.bounds.empty());
    EXPECT_TRUE(EqualRect(&controller.bounds.back(), &client));
    RECT host{};
    GetClientRect(GetParent(controller.engine_window), &host);
    EXPECT_TRUE(EqualRect(&host, &client));
  }
}

// The program's window holds a close asked for while its view is being made,
// and closes once the view is there: the window and the record that takes
// the view outlive the creation.
TEST(WebView2Creation, AProgramWindowClosedWhileItsViewIsMadeClosesAfterwards) {
  WebView2Rig rig;
  auto made = platform::create_webview2_engine_context(
      std::filesystem::path(L"C:\\users\\test\\AppData\\Local\\com.myvibrel.app"), {},
      &ScriptedWebView2Engine::create_environment);
  ASSERT_TRUE(made);
  bool destroyed = false;
  platform::WindowAttributes attributes;
  attributes.title = "Vibrel";
  attributes.destroyed = [&] { destroyed = true; };
  auto window = platform::create_win32_window(std::move(attributes));
  ASSERT_TRUE(window);
  HWND hwnd = FindWindowW(platform::kTopLevelWindowClass, L"Vibrel");
  ASSERT_TRUE(hwnd);
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  auto view = (*window)->create_web_view(**made, basic_config());
  ASSERT_TRUE(view) << view.error().description;
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(IsWindow(hwnd));
  pump_pending_messages();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsWindow(hwnd));
  view->reset();
}

// --- the page scripts -------------------------------------------------------

// Each page script runs as a script of its own would: its 'use strict' opens
// the body of a function of its own (and so still applies, to it alone), its
// top-level declarations are that function's, and its last line may be a
// comment. What surrounds them is not strict, so a script that does not say
// so is not made strict either.
TEST(WebView2PageScripts, EachPageScriptKeepsItsOwnStrictnessAndDeclarations) {
  const std::vector<std::string> sources = {
      "'use strict';\nlet secret = 1;\nwindow.first = function () { return secret; };",
      "/* a comment first */\n\"use strict\";\nconst secret = 2;",
      "with (Math) { window.sloppy = max(1, 2); }",
      "let secret = 3; // the last line, with no line break after it",
  };
  std::string script = platform::webview2_document_script(sources, {});
  // What comes before the page scripts: print taken over, the channel.
  std::string channel = platform::webview2_print_script() + platform::webview2_channel_script();
  ASSERT_TRUE(script.starts_with(channel));
  std::size_t after = channel.size();
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    std::string scope = platform::webview2_page_script_scope(source);
    EXPECT_TRUE(scope.starts_with("(function () {\n" + source + "\n})"));
    EXPECT_TRUE(scope.ends_with(").call(globalThis);\n"));
    auto at = script.find(scope, after);
    ASSERT_NE(at, std::string::npos);
    // Between the channel and the first page script (or two page scripts):
    // the checks and their error handling, nothing strict.
    EXPECT_THAT(script.substr(after, at - after), Not(HasSubstr("use strict")));
    after = at + scope.size();
  }
}

// The engine has no allow-list of its own: the script checks the document's
// origin, so only patterns of whole origins can be followed.
TEST(WebView2PageScripts, OnlyPatternsOfWholeOriginsAreTakenAndSpelledAsTheDocumentsOrigin) {
  struct Case {
    const char* pattern;
    const char* origin;  // none: refused
  };
  const Case cases[] = {
      {"https://myvibrel.com/*", "https://myvibrel.com"},
      {"HTTPS://WWW.MyVibrel.com:443/*", "https://www.myvibrel.com"},
      {"http://vibrel.localhost:8080/*", "http://vibrel.localhost:8080"},
      {"vibrel://localhost/*", "vibrel://localhost"},
      {"https://*.myvibrel.com/*", nullptr},
      {"https://myvibrel.com/app/*", nullptr},
      {"https://myvibrel.com/", nullptr},
      {"https://myvibrel.com/?*", nullptr},
      {"https://user@myvibrel.com/*", nullptr},
      {"https:///*", nullptr},
      {"myvibrel.com/*", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto origins = platform::webview2_page_script_origins({"https://myvibrel.com/*", c.pattern});
    if (!c.origin) {
      ASSERT_FALSE(origins);
      EXPECT_THAT(origins.error().description, HasSubstr(c.pattern));
      continue;
    }
    ASSERT_TRUE(origins) << origins.error().description;
    EXPECT_THAT(*origins, ElementsAre("https://myvibrel.com", c.origin));
  }
}

// Documents the config does not name get no page scripts, nor do frames:
// the guard before them returns unless the top frame's origin is one of the
// config's; with no documents named, every top frame gets them. A pattern
// the guard cannot check fails the view before the engine is asked for one.
TEST(WebView2PageScripts, OnlyTheTopFrameOfTheNamedDocumentsRunsThem) {
  const std::string top_frame_only = "(function () {\n  if (window.top !== window) return;\n";
  struct Case {
    std::vector<std::string> documents;
    std::optional<std::string> guard;  // between the channel and the page script; none: refused
  };
  const Case cases[] = {
      {{"https://myvibrel.com/*", "http://vibrel.localhost/*"},
       top_frame_only + "  var origin = window.location.origin;\n"
                        "  if (origin !== 'https://myvibrel.com' &&\n"
                        "      origin !== 'http://vibrel.localhost') return;\n"},
      {{}, top_frame_only},
      {{"https://myvibrel.com/*", "https://*.myvibrel.com/*"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.documents.size());
    WebView2Rig rig;
    WebViewConfig config = basic_config();
    config.page_scripts = {"window.bridge = 1;"};
    config.page_script_documents = c.documents;
    auto view = rig.make_view(std::move(config));
    if (!c.guard) {
      ASSERT_FALSE(view);
      EXPECT_THAT(view.error().description, HasSubstr("https://*.myvibrel.com/*"));
      EXPECT_FALSE(rig.engine.controller);
      EXPECT_EQ(
          FindWindowExW(rig.window.hwnd(), nullptr, platform::kWebView2HostClassName, nullptr),
          nullptr);
      continue;
    }
    ASSERT_TRUE(view) << view.error().description;
    ASSERT_EQ(rig.engine.view->scripts.size(), 1u);
    std::string script = platform::to_utf8(rig.engine.view->scripts[0]);
    std::string channel = platform::webview2_print_script() + platform::webview2_channel_script();
    ASSERT_TRUE(script.starts_with(channel));
    auto at = script.find("  try {\n" + platform::webview2_page_script_scope("window.bridge = 1;"));
    ASSERT_NE(at, std::string::npos);
    std::string guard = script.substr(channel.size(), at - channel.size());
    EXPECT_TRUE(guard.starts_with(*c.guard)) << guard;
    EXPECT_THAT(guard.substr(c.guard->size()), Not(HasSubstr("return")));
  }
}

TEST_F(WebView2ViewTest, TheViewFollowsItsWindowsSizeMovesAndFocus) {
  auto view = make();
  ASSERT_TRUE(view);
  ScriptedController& controller = *rig_.engine.controller.Get();
  HWND host = GetParent(controller.engine_window);

  RECT frame{0, 0, 1000, 700};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(rig_.window.hwnd(), nullptr, 40, 50, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER);
  pump_pending_messages();
  RECT client = rig_.window.client();
  RECT host_rect{};
  GetClientRect(host, &host_rect);
  EXPECT_TRUE(EqualRect(&host_rect, &client));
  EXPECT_TRUE(EqualRect(&controller.bounds.back(), &client));
  EXPECT_GE(controller.parent_moves, 1);

  int focus_moves = controller.focus_moves;
  SetFocus(host);
  EXPECT_EQ(controller.focus_moves, focus_moves + 1);
}

TEST_F(WebView2ViewTest, NavigationsReachTheHandlerAsTheEngineAnnouncedThem) {
  std::vector<NavigationRequest> asked;
  WebViewConfig config = basic_config();
  config.handlers.navigation_starting = [&](const NavigationRequest& navigation) {
    asked.push_back(navigation);
    return navigation.uri.starts_with("https://myvibrel.com/");
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);

  struct Case {
    const wchar_t* uri;
    bool sub_frame;
    bool redirected;
    bool user;
    bool asked;
    bool cancelled;
    Frame frame;
  };
  const Case cases[] = {
      {L"https://myvibrel.com/settings", false, false, true, true, false, Frame::Main},
      {L"https://elsewhere.example/", false, false, true, true, true, Frame::Main},
      // A redirect hop is judged like the first request.
      {L"https://elsewhere.example/landing", false, true, false, true, true, Frame::Main},
      // A sub-frame's network loads are its own; anything else is judged.
      {L"https://ads.example/frame", true, false, false, false, false, Frame::Sub},
      {L"mailto:someone@example.com", true, false, false, true, true, Frame::Sub},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.uri));
    asked.clear();
    auto args = make_scripted<ScriptedNavigationStartingArgs>(c.uri, c.redirected, c.user);
    if (c.sub_frame) {
      engine_view().FrameNavigationStarting.raise(rig_.engine.view.Get(), args.Get());
    } else {
      engine_view().NavigationStarting.raise(rig_.engine.view.Get(), args.Get());
    }
    EXPECT_EQ(args->cancelled, c.cancelled);
    ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
    if (!c.asked) continue;
    EXPECT_EQ(asked[0].uri, platform::to_utf8(c.uri));
    EXPECT_EQ(asked[0].frame, c.frame);
    EXPECT_EQ(asked[0].redirect, c.redirected ? Redirect::Yes : Redirect::No);
    EXPECT_EQ(asked[0].user_gesture, c.user ? UserGesture::Yes : UserGesture::No);
  }
}

// The program's own loads (the start page, load_uri, a reload) are told apart
// from the page's: only the navigation that starts for the address the
// program just asked for, and its redirect hops.
TEST_F(WebView2ViewTest, TheProgramsOwnLoadsAreToldApartFromThePages) {
  std::vector<NavigationRequest> asked;
  WebViewConfig config = basic_config();
  config.handlers.navigation_starting = [&](const NavigationRequest& navigation) {
    asked.push_back(navigation);
    return true;
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  auto start = [&](const wchar_t* uri, bool redirected = false) {
    auto args = make_scripted<ScriptedNavigationStartingArgs>(uri, redirected, false);
    engine_view().NavigationStarting.raise(rig_.engine.view.Get(), args.Get());
    return asked.back().initiator;
  };
  using platform::Initiator;
  EXPECT_EQ(start(L"https://myvibrel.com/dashboard"), Initiator::Program);   // the start page
  EXPECT_EQ(start(L"https://sso.example/login", true), Initiator::Program);  // its redirect
  EXPECT_EQ(start(L"https://myvibrel.com/dashboard"), Initiator::Page);      // once only
  view->load_uri("https://myvibrel.com");
  EXPECT_EQ(start(L"http://vibrel.localhost/"), Initiator::Page);  // not what was asked
  view->load_uri("https://myvibrel.com");
  EXPECT_EQ(start(L"https://myvibrel.com/"), Initiator::Program);  // the engine's spelling
  engine_view().source = L"https://myvibrel.com/reports";
  view->reload();
  EXPECT_EQ(start(L"https://myvibrel.com/reports"), Initiator::Program);
}

// The user's key presses and clicks in the page reach the view's handler, as
// the channel script reports them; only from the view's page.
TEST_F(WebView2ViewTest, TheUsersActionsInThePageReachTheHandler) {
  int acted = 0;
  WebViewConfig config = basic_config();
  config.handlers.user_acted = [&] { ++acted; };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  auto post = [&](const wchar_t* text, const wchar_t* source) {
    auto args = make_scripted<ScriptedWebMessageArgs>(text, source);
    engine_view().WebMessageReceived.raise(rig_.engine.view.Get(), args.Get());
  };
  post(L"!acted", L"https://myvibrel.com/dashboard");
  EXPECT_EQ(acted, 1);
  post(L"!acted", L"https://frame.test/");
  post(L"!acted!", L"https://myvibrel.com/dashboard");
  EXPECT_EQ(acted, 1);
  auto script = platform::to_utf8(engine_view().scripts.at(0));
  EXPECT_THAT(script, HasSubstr("event.isTrusted"));
  EXPECT_THAT(script, HasSubstr("['pointerdown', acted, true]"));
  EXPECT_THAT(script, HasSubstr("['keydown', acted, true]"));
}

TEST_F(WebView2ViewTest, AHandlerThatThrowsRefusesTheNavigation) {
  WebViewConfig config = basic_config();
  config.handlers.navigation_starting = [](const NavigationRequest&) -> bool {
    throw std::runtime_error("policy failed");
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  auto args = make_scripted<ScriptedNavigationStartingArgs>(L"https://myvibrel.com/", false, true);
  engine_view().NavigationStarting.raise(rig_.engine.view.Get(), args.Get());
  EXPECT_TRUE(args->cancelled);
}

TEST_F(WebView2ViewTest, NewWindowRequestsOpenNoWindowAndLoadOnlyWhatTheHandlerTakes) {
  std::vector<platform::NewWindowRequest> asked;
  WebViewConfig config = basic_config();
  config.handlers.new_window_requested = [&](const platform::NewWindowRequest& request) {
    asked.push_back(request);
    return request.user_gesture == UserGesture::Yes;
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  for (bool user : {false, true}) {
    auto args = make_scripted<ScriptedNewWindowArgs>(L"https://myvibrel.com/help", user);
    engine_view().NewWindowRequested.raise(rig_.engine.view.Get(), args.Get());
    EXPECT_TRUE(args->handled);
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].uri, "https://myvibrel.com/help");
  EXPECT_EQ(asked[0].user_gesture, UserGesture::No);
  EXPECT_EQ(asked[1].user_gesture, UserGesture::Yes);
  EXPECT_THAT(engine_view().navigations,
              ElementsAre(L"https://myvibrel.com/dashboard", L"https://myvibrel.com/help"));

  // The frame that asked, where the engine names it: only the page and
  // frames of its own origin are heard; any other is absorbed unheard.
  engine_view().source = L"https://myvibrel.com/dashboard";
  struct Case {
    const wchar_t* frame;
    bool heard;
  };
  const Case cases[] = {
      {L"https://myvibrel.com/dashboard", true},
      {L"https://myvibrel.com/widgets/chart", true},
      {L"https://frame.test/ad", false},
      {L"https://myvibrel.com.frame.test/", false},
      {L"about:srcdoc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.frame));
    asked.clear();
    auto args = make_scripted<ScriptedNewWindowArgs>(L"https://myvibrel.com/help", true, c.frame);
    engine_view().NewWindowRequested.raise(rig_.engine.view.Get(), args.Get());
    EXPECT_TRUE(args->handled);
    EXPECT_EQ(asked.size(), c.heard ? 1u : 0u);
  }

  // Without a handler every request is absorbed.
  WebView2Rig rig;
  auto plain = rig.make_view(basic_config());
  ASSERT_TRUE(plain);
  auto args = make_scripted<ScriptedNewWindowArgs>(L"https://myvibrel.com/help", true);
  rig.engine.view->NewWindowRequested.raise(rig.engine.view.Get(), args.Get());
  EXPECT_TRUE(args->handled);
  EXPECT_EQ(rig.engine.view->navigations.size(), 1u);
}

TEST_F(WebView2ViewTest, ALocalRequestIsAnsweredLaterWithTheExactBytesAndHeaders) {
  std::vector<platform::SchemeRequest> requests;
  WebViewConfig config = basic_config();
  config.handlers.local_request = [&](platform::SchemeRequest request) {
    requests.push_back(std::move(request));
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  EXPECT_THAT(engine_view().filters,
              ElementsAre(platform::kLocalOriginFilter, platform::kPortedLocalFilter));

  auto args = engine_view().request(L"http://vibrel.localhost/app.js?x=1");
  ASSERT_TRUE(args);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].uri, "http://vibrel.localhost/app.js?x=1");
  ASSERT_TRUE(args->deferral);
  EXPECT_EQ(args->deferral->completed, 0);  // held until the answer comes

  // Answered off the user-interface thread, as the asset table's answers are.
  const std::string body("<p>\xE2\x80\xA6</p>\r\n\0tail", 17);
  std::thread worker([&] {
    requests[0].responder->respond(
        platform::SchemeResponse{200,
                                 {{"Access-Control-Allow-Origin", "https://myvibrel.com"},
                                  {"Content-Type", "text/javascript"}},
                                 std::vector<std::uint8_t>(body.begin(), body.end())});
  });
  worker.join();
  EXPECT_EQ(args->deferral->completed, 0);  // the engine is only touched on its own thread
  pump_pending_messages();
  ASSERT_EQ(args->deferral->completed, 1);
  ASSERT_TRUE(args->response);
  EXPECT_EQ(args->response->status, 200);
  EXPECT_EQ(args->response->reason, L"OK");
  EXPECT_EQ(args->response->headers,
            L"Access-Control-Allow-Origin: https://myvibrel.com\r\nContent-Type: text/javascript");
  EXPECT_EQ(args->response->body, body);

  // A second answer changes nothing; a responder dropped unanswered answers
  // with an error, so the request neither waits nor reaches the network.
  requests[0].responder->respond(platform::SchemeResponse{404, {}, {}});
  auto dropped = engine_view().request(L"http://vibrel.localhost/");
  ASSERT_TRUE(dropped);
  requests.clear();
  pump_pending_messages();
  EXPECT_EQ(args->deferral->completed, 1);
  ASSERT_EQ(dropped->deferral->completed, 1);
  ASSERT_TRUE(dropped->response);
  EXPECT_EQ(dropped->response->status, 500);
}

// Every request of the local origin is the program's, whoever makes it; the
// local host with a port is another site and is answered "not found" here.
TEST_F(WebView2ViewTest, EveryLocalRequestIsCaughtAndAPortedLocalAddressIsNotFound) {
  struct Case {
    const char* what;
    int runtime_level;  // ICoreWebView2_<n> at most
    const wchar_t* uri;
    RequestSource from;
    bool handled;  // reached the program's handler
    int status;    // what the engine was given at once (0: nothing yet)
  };
  const Case cases[] = {
      {"page", 22, L"http://vibrel.localhost/index.html", RequestSource::Page, true, 0},
      {"cross-origin frame", 22, L"http://vibrel.localhost/x", RequestSource::CrossOriginFrame,
       true, 0},
      {"worker", 22, L"http://vibrel.localhost/x", RequestSource::Worker, true, 0},
      {"ported", 22, L"http://vibrel.localhost:8080/", RequestSource::Page, false, 404},
      {"ported from a worker", 22, L"http://vibrel.localhost:1/a", RequestSource::Worker, false,
       404},
      {"old runtime, page", 21, L"http://vibrel.localhost/index.html", RequestSource::Page, true,
       0},
      {"old runtime, ported", 21, L"http://vibrel.localhost:8080/", RequestSource::Page, false,
       404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WebView2Rig rig;
    rig.engine.web_view_level = c.runtime_level;
    std::vector<platform::SchemeRequest> requests;
    WebViewConfig config = basic_config();
    config.handlers.local_request = [&](platform::SchemeRequest request) {
      requests.push_back(std::move(request));
    };
    auto view = rig.make_view(std::move(config));
    ASSERT_TRUE(view);
    auto args = rig.engine.view->request(c.uri, c.from);
    ASSERT_TRUE(args) << "the request went to the network";
    EXPECT_EQ(requests.size(), c.handled ? 1u : 0u);
    if (c.status) {
      ASSERT_TRUE(args->response);
      EXPECT_EQ(args->response->status, c.status);
      EXPECT_FALSE(args->deferral);
    }
    requests.clear();
    pump_pending_messages();
  }
  // The double's own faithfulness: the older call's filter misses workers.
  WebView2Rig rig;
  rig.engine.web_view_level = 21;
  WebViewConfig config = basic_config();
  config.handlers.local_request = [](platform::SchemeRequest) {};
  auto view = rig.make_view(std::move(config));
  ASSERT_TRUE(view);
  EXPECT_FALSE(rig.engine.view->request(L"http://vibrel.localhost/x", RequestSource::Worker));
  EXPECT_FALSE(rig.engine.view->request(L"https://myvibrel.com/", RequestSource::Page));
}

// An answer that cannot be made still answers: a deferral completed with no
// response would send the request on to the network.
TEST_F(WebView2ViewTest, ALocalAnswerTheEngineRefusesBecomesAnError) {
  std::vector<platform::SchemeRequest> requests;
  WebViewConfig config = basic_config();
  config.handlers.local_request = [&](platform::SchemeRequest r) {
    requests.push_back(std::move(r));
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  auto args = engine_view().request(L"http://vibrel.localhost/");
  ASSERT_TRUE(args);
  ASSERT_EQ(requests.size(), 1u);
  rig_.engine.environment->refuse_responses_with_status = 200;
  requests[0].responder->respond(platform::SchemeResponse{200, {}, {'x'}});
  pump_pending_messages();
  ASSERT_EQ(args->deferral->completed, 1);
  ASSERT_TRUE(args->response);
  EXPECT_EQ(args->response->status, 500);
}

TEST_F(WebView2ViewTest, BridgeMessagesTravelWithTheirIdsAndAnswersGoBackToThePage) {
  std::vector<platform::ScriptMessage> messages;
  WebViewConfig config = basic_config();
  config.handlers.script_message = [&](platform::ScriptMessage message) {
    messages.push_back(std::move(message));
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  auto post = [&](std::optional<std::wstring> text) {
    auto args = make_scripted<ScriptedWebMessageArgs>(std::move(text));
    engine_view().WebMessageReceived.raise(rig_.engine.view.Get(), args.Get());
  };
  // Not the channel's form: dropped before any handler.
  post(std::nullopt);
  post(L"no id here");
  post(L"a1:no id");
  post(L"a1:12x:not a number");
  post(L":7:no token");
  post(L"not-hex:7:text");
  post(std::wstring(65, L'a') + L":7:token too long");
  EXPECT_TRUE(messages.empty());

  post(L"a1:7:{\"key\":\"k\",\"cmd\":\"x\",\"args\":{}}");
  post(L"a1:8:second");
  post(L"a1:9:third");
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].body, "{\"key\":\"k\",\"cmd\":\"x\",\"args\":{}}");
  EXPECT_EQ(messages[0].source, "https://myvibrel.com/dashboard");
  std::thread worker([&] {
    messages[0].reply->reject("\"Command x not found\"");
    messages[1].reply->resolve("{\"a\":[1,2]}");
  });
  worker.join();
  messages[2].reply.reset();  // unanswered: the page's promise stays pending
  pump_pending_messages();
  EXPECT_THAT(engine_view().posted_messages,
              ElementsAre(L"{\"doc\":\"a1\",\"id\":7,\"error\":\"\\\"Command x not found\\\"\"}",
                          L"{\"doc\":\"a1\",\"id\":8,\"ok\":\"{\\\"a\\\":[1,2]}\"}"));
}

// A page that posts and then moves the top frame on (or posts as it goes)
// is heard as itself or not at all, and its answers never reach the next page.
TEST_F(WebView2ViewTest, BridgeCallsAreTiedToTheDocumentThatSentThem) {
  std::vector<platform::ScriptMessage> messages;
  WebViewConfig config = basic_config();
  config.handlers.navigation_starting = [](const NavigationRequest&) { return true; };
  config.handlers.script_message = [&](platform::ScriptMessage message) {
    messages.push_back(std::move(message));
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  engine_view().source = L"https://myvibrel.com/dashboard";
  struct Case {
    const wchar_t* source;
    bool heard;
  };
  const Case cases[] = {
      {L"https://myvibrel.com/dashboard", true},
      // The same page after a history change of its own address.
      {L"https://myvibrel.com/dashboard/reports#2", true},
      {L"https://frame.test/", false},
      {L"https://myvibrel.com:8443/dashboard", false},
      {L"http://myvibrel.com/dashboard", false},
      {L"about:blank", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.source));
    messages.clear();
    auto args = make_scripted<ScriptedWebMessageArgs>(L"b2:1:call", c.source);
    engine_view().WebMessageReceived.raise(rig_.engine.view.Get(), args.Get());
    ASSERT_EQ(messages.size(), c.heard ? 1u : 0u);
    if (c.heard) EXPECT_EQ(messages[0].source, platform::to_utf8(c.source));
  }

  // Asked, then the top frame went on to another document (a reload of the
  // same address too): the answer is not posted.
  messages.clear();
  auto ask = [&](const wchar_t* text) {
    auto args = make_scripted<ScriptedWebMessageArgs>(text);
    engine_view().WebMessageReceived.raise(rig_.engine.view.Get(), args.Get());
  };
  ask(L"c3:1:before");
  auto next = make_scripted<ScriptedNavigationStartingArgs>(L"https://myvibrel.com/dashboard",
                                                            false, false);
  engine_view().NavigationStarting.raise(rig_.engine.view.Get(), next.Get());
  ask(L"d4:1:after");
  ASSERT_EQ(messages.size(), 2u);
  messages[0].reply->resolve("\"for the first document\"");
  messages[1].reply->resolve("\"for the second\"");
  pump_pending_messages();
  EXPECT_THAT(engine_view().posted_messages,
              ElementsAre(L"{\"doc\":\"d4\",\"id\":1,\"ok\":\"\\\"for the second\\\"\"}"));

  // The page's side ignores an answer naming another document's token.
  auto script = platform::to_utf8(engine_view().scripts.at(0));
  EXPECT_THAT(script, HasSubstr("answer.doc !== token"));
  EXPECT_THAT(script, HasSubstr("crypto.getRandomValues"));
}

// Downloads into a folder of their own, started by the page's script.
class WebView2DownloadTest : public WebView2ViewTest {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    view_.reset();
    std::filesystem::remove_all(folder_);
  }

  void open(std::function<platform::DownloadDecision(const platform::DownloadRequest&)> decide,
            std::function<void(std::vector<std::string>)> show_in_folder = {}) {
    WebViewConfig config = basic_config();
    config.handlers.download_starting = std::move(decide);
    config.handlers.show_downloads_in_folder = std::move(show_in_folder);
    view_ = make(std::move(config));
    ASSERT_TRUE(view_);
  }
  ComPtr<ScriptedDownloadStartingArgs> start(const std::string& name) {
    auto args = make_scripted<ScriptedDownloadStartingArgs>(L"https://myvibrel.com/report",
                                                            (folder_ / name).wstring());
    engine_view().DownloadStarting.raise(rig_.engine.view.Get(), args.Get());
    return args;
  }
  void click() {
    auto args = make_scripted<ScriptedWebMessageArgs>(L"!acted");
    engine_view().WebMessageReceived.raise(rig_.engine.view.Get(), args.Get());
  }
  // A top-level navigation starts: another page, or a download of the page's.
  void navigate() {
    auto args =
        make_scripted<ScriptedNavigationStartingArgs>(L"https://myvibrel.com/other", false, true);
    engine_view().NavigationStarting.raise(rig_.engine.view.Get(), args.Get());
  }
  void next_page() {
    navigate();
    auto args = make_scripted<ScriptedContentLoadingArgs>();
    engine_view().ContentLoading.raise(rig_.engine.view.Get(), args.Get());
  }
  std::string read(const std::string& name) {
    std::ifstream file(folder_ / name);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / "vibrel-webview2-downloads";
  std::unique_ptr<platform::WebView> view_;
};

TEST_F(WebView2DownloadTest, ADownloadIsPlacedSilentlyUnderANameReservedOnDisk) {
  std::ofstream(folder_ / "report.pdf") << "older";
  std::vector<platform::DownloadRequest> asked;
  bool allow = true;
  open([&](const platform::DownloadRequest& request) {
    asked.push_back(request);
    // Another program takes this name while the download is decided.
    if (request.proposed_path.ends_with("notes.txt")) {
      std::ofstream(folder_ / "notes.txt") << "theirs";
    }
    return platform::DownloadDecision{allow, request.proposed_path};
  });

  // No action of the user in the page: no download, and the handler is not asked.
  auto unasked = start("report.pdf");
  EXPECT_TRUE(unasked->cancelled);
  EXPECT_TRUE(asked.empty());

  click();
  auto taken = start("report.pdf");
  EXPECT_TRUE(taken->handled);
  EXPECT_FALSE(taken->cancelled);
  EXPECT_EQ(std::filesystem::path(taken->result_file_path), folder_ / "report (1).pdf");
  EXPECT_EQ(read("report.pdf"), "older");
  // The name is held by an empty file before the engine writes there.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "report (1).pdf"));
  EXPECT_EQ(std::filesystem::file_size(folder_ / "report (1).pdf"), 0u);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].source_uri, "https://myvibrel.com/report");
  EXPECT_EQ(std::filesystem::path(platform::to_wide(asked[0].proposed_path)),
            folder_ / "report.pdf");

  // One action starts one download by itself: a later one needs another.
  Sleep(2100);
  auto unclicked = start("notes.txt");
  EXPECT_TRUE(unclicked->cancelled);
  EXPECT_EQ(asked.size(), 1u);

  click();
  auto raced = start("notes.txt");
  EXPECT_TRUE(raced->handled);
  EXPECT_EQ(std::filesystem::path(raced->result_file_path), folder_ / "notes (1).txt");
  EXPECT_EQ(read("notes.txt"), "theirs");

  allow = false;
  Sleep(2100);
  click();
  auto refused = start("other.txt");
  EXPECT_TRUE(refused->cancelled);
  EXPECT_FALSE(refused->handled);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "other.txt"));
}

TEST_F(WebView2DownloadTest, APageStartingSeveralDownloadsAtOnceIsAskedOnce) {
  std::vector<std::function<void(bool)>> answers;
  std::vector<HWND> owners;
  rig_.ask_several_downloads = [&](HWND owner, std::function<void(bool)> answer) {
    owners.push_back(owner);
    answers.push_back(std::move(answer));
  };
  open([](const platform::DownloadRequest& request) {
    return platform::DownloadDecision{true, request.proposed_path};
  });
  auto held = [](const ComPtr<ScriptedDownloadStartingArgs>& args) {
    return args->deferral && args->deferral->completed == 0 && !args->handled && !args->cancelled;
  };
  auto released = [](const ComPtr<ScriptedDownloadStartingArgs>& args) {
    return args->deferral && args->deferral->completed == 1;
  };

  // Allowed: the first goes at once, the rest wait for the one question.
  click();
  auto first = start("a.txt");
  EXPECT_TRUE(first->handled);
  auto second = start("b.txt");
  auto third = start("c.txt");
  EXPECT_TRUE(held(second));
  EXPECT_TRUE(held(third));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(owners[0], rig_.window.hwnd());
  answers[0](true);
  EXPECT_TRUE(released(second) && second->handled);
  EXPECT_TRUE(released(third) && third->handled);
  EXPECT_EQ(std::filesystem::path(third->result_file_path), folder_ / "c.txt");
  // The answer holds for the page: more at once are not asked about again.
  auto fourth = start("d.txt");
  EXPECT_TRUE(fourth->handled);
  EXPECT_EQ(answers.size(), 1u);

  // Blocked on the next page: the held ones are cancelled.
  next_page();
  click();
  EXPECT_TRUE(start("e.txt")->handled);
  auto blocked = start("f.txt");
  ASSERT_EQ(answers.size(), 2u);
  answers[1](false);
  EXPECT_TRUE(released(blocked) && blocked->cancelled && !blocked->handled);
  // A download's own navigation is no new page: the answer still holds.
  navigate();
  EXPECT_TRUE(start("g.txt")->cancelled);

  // A page that goes while asking takes its question along; a late answer is void.
  next_page();
  click();
  EXPECT_TRUE(start("h.txt")->handled);
  auto dropped = start("i.txt");
  ASSERT_EQ(answers.size(), 3u);
  next_page();
  EXPECT_TRUE(released(dropped) && dropped->cancelled);
  answers[2](true);
  EXPECT_FALSE(dropped->handled);
  EXPECT_EQ(dropped->deferral->completed, 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "i.txt"));
}

TEST_F(WebView2DownloadTest, EndedDownloadsAreToldInOneBarThatShowsThemInTheirFolder) {
  std::vector<std::vector<std::string>> shown;
  std::vector<std::function<void(bool)>> answers;
  rig_.ask_several_downloads = [&](HWND, std::function<void(bool)> answer) {
    answers.push_back(std::move(answer));
  };
  open(
      [](const platform::DownloadRequest& request) {
        return platform::DownloadDecision{true, request.proposed_path};
      },
      [&](std::vector<std::string> paths) { shown.push_back(std::move(paths)); });
  HWND host = FindWindowExW(rig_.window.hwnd(), nullptr, platform::kWebView2HostClassName, nullptr);
  ASSERT_NE(host, nullptr);
  auto bar = [&] {
    return FindWindowExW(host, nullptr, platform::kDownloadNoticeClassName, nullptr);
  };
  auto text = [&] {
    wchar_t buffer[512] = {};
    GetWindowTextW(bar(), buffer, 512);
    return platform::to_utf8(buffer);
  };
  auto click_on = [&](RECT part) {
    SendMessageW(bar(), WM_LBUTTONUP, 0,
                 MAKELPARAM((part.left + part.right) / 2, (part.top + part.bottom) / 2));
  };
  const std::string folder_name = platform::to_utf8(folder_.filename().wstring());

  click();
  auto report = start("quarterly-report.pdf");
  ASSERT_TRUE(report->handled);
  EXPECT_EQ(bar(), nullptr);  // nothing to tell while it runs
  report->operation().end(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED);
  ASSERT_NE(bar(), nullptr);
  EXPECT_TRUE(IsWindowVisible(bar()));
  EXPECT_EQ(text(), "Saved quarterly-report.pdf to " + folder_name);
  EXPECT_EQ(report->operation().StateChanged.registered(), 0u);
  // The bar lies across the top of the view, and a click never activates it.
  RECT bar_area{}, view_area{};
  GetWindowRect(bar(), &bar_area);
  GetWindowRect(host, &view_area);
  EXPECT_EQ(bar_area.top, view_area.top);
  EXPECT_EQ(bar_area.right - bar_area.left, view_area.right - view_area.left);
  EXPECT_EQ(SendMessageW(bar(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(rig_.window.hwnd()),
                         MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);

  // More ending while it shows join it; a cancelled one is nobody's news.
  Sleep(2100);
  click();
  auto notes = start("notes.txt");
  auto cancelled = start("slides.pptx");  // the rest of its batch, allowed
  ASSERT_EQ(answers.size(), 1u);
  answers[0](true);
  ASSERT_TRUE(cancelled->handled);
  Sleep(2100);
  click();
  auto sheet = start("sheet.csv");
  notes->operation().end(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED);
  sheet->operation().end(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED);
  EXPECT_EQ(text(), "3 files saved to " + folder_name);
  cancelled->operation().end(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED,
                             COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED);
  EXPECT_EQ(text(), "3 files saved to " + folder_name);

  // "Show in folder" hands the files saved over once, and the bar goes.
  click_on(platform::download_notice_parts(bar()).show_in_folder);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].size(), 3u);
  EXPECT_EQ(std::filesystem::path(platform::to_wide(shown[0][0])),
            folder_ / "quarterly-report.pdf");
  EXPECT_EQ(bar(), nullptr);

  // A failure says why; with nothing saved there is nothing to show, and the
  // close box takes the bar down.
  Sleep(2100);
  click();
  auto full = start("quarterly-report.pdf");
  full->operation().end(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED,
                        COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE);
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(text(), "Could not save quarterly-report (1).pdf: disk full");
  auto parts = platform::download_notice_parts(bar());
  EXPECT_TRUE(IsRectEmpty(&parts.show_in_folder));
  click_on(parts.close);
  EXPECT_EQ(bar(), nullptr);
  EXPECT_EQ(shown.size(), 1u);
}

// Pumps messages until `done`, or gives up after a long while.
template <typename Done>
bool pump_until(Done done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    pump_pending_messages();
    Sleep(10);
  }
  return done();
}

TEST_F(WebView2ViewTest, FullScreenContentTakesTheWindowFullScreenAndBack) {
  auto view = make();
  ASSERT_TRUE(view);
  for (bool contains : {true, false}) {
    engine_view().contains_full_screen_element = contains;
    engine_view().ContainsFullScreenElementChanged.raise(rig_.engine.view.Get(), nullptr);
  }
  EXPECT_THAT(rig_.full_screen_requests, ElementsAre(true, false));

  // A handler of the view's own takes the place of the window's default.
  std::vector<bool> handled;
  WebView2Rig rig;
  WebViewConfig config = basic_config();
  config.handlers.full_screen_changed = [&](bool full) { handled.push_back(full); };
  auto own = rig.make_view(std::move(config));
  ASSERT_TRUE(own);
  rig.engine.view->contains_full_screen_element = true;
  rig.engine.view->ContainsFullScreenElementChanged.raise(rig.engine.view.Get(), nullptr);
  EXPECT_THAT(handled, ElementsAre(true));
  EXPECT_TRUE(rig.full_screen_requests.empty());
}

// --- sign-in requests -----------------------------------------------------------

// The dialogs the glue asked for, answered by the test.
struct AskedCredentials {
  struct Dialog final : platform::CredentialsDialog {
    explicit Dialog(std::shared_ptr<bool> up) : up(std::move(up)) {}
    ~Dialog() override { *up = false; }
    std::shared_ptr<bool> up;
  };
  struct Ask {
    std::string message;
    platform::CredentialsAnswered answered;
    std::shared_ptr<bool> up = std::make_shared<bool>(true);  // until the glue lets it go
  };
  std::vector<Ask> asks;

  platform::CredentialsAsker asker() {
    return [this](HWND owner, const std::string& message, platform::CredentialsAnswered answered) {
      EXPECT_NE(owner, nullptr);
      asks.push_back({message, std::move(answered)});
      return std::make_unique<Dialog>(asks.back().up);
    };
  }
};

class WebView2SignInTest : public WebView2ViewTest {
 protected:
  void SetUp() override {
    rig_.ask_credentials = asked_.asker();
    view_ = make();
    ASSERT_TRUE(view_);
  }
  ComPtr<ScriptedBasicAuthenticationArgs> request(const wchar_t* uri) {
    auto args = make_scripted<ScriptedBasicAuthenticationArgs>(uri);
    engine_view().BasicAuthenticationRequested.raise(rig_.engine.view.Get(), args.Get());
    pump_pending_messages();
    return args;
  }
  void navigate(const wchar_t* uri, bool redirected = false) {
    auto args = make_scripted<ScriptedNavigationStartingArgs>(uri, redirected, true);
    engine_view().NavigationStarting.raise(rig_.engine.view.Get(), args.Get());
  }

  AskedCredentials asked_;
  std::unique_ptr<platform::WebView> view_;
};

// A frame of another site (or anything the page loads from one) gets no
// dialog: the request is refused at once, and the user is never asked.
TEST_F(WebView2SignInTest, AnotherOriginsRequestIsRefusedWithoutADialog) {
  engine_view().source = L"https://myvibrel.com/dashboard";
  for (const wchar_t* uri :
       {L"https://frame.test/protected", L"http://myvibrel.com/api", L"https://myvibrel.com:8443/",
        L"https://sub.myvibrel.com/", L"not an address"}) {
    SCOPED_TRACE(platform::to_utf8(uri));
    auto args = request(uri);
    EXPECT_TRUE(args->cancelled);
    EXPECT_FALSE(args->response->user_name);
  }
  // A page of the program's (no origin of its own) asks for no one.
  engine_view().source = L"about:blank";
  EXPECT_TRUE(request(L"https://myvibrel.com/api")->cancelled);
  EXPECT_TRUE(asked_.asks.empty());
}

TEST_F(WebView2SignInTest, ThePagesOwnSiteIsAskedOncePerPageLoadNamingItsHost) {
  auto first = request(L"https://myvibrel.com/api/private");
  ASSERT_EQ(asked_.asks.size(), 1u);
  EXPECT_EQ(asked_.asks[0].message, "Sign in to myvibrel.com");
  ASSERT_TRUE(first->deferral);
  EXPECT_EQ(first->deferral->completed, 0);  // the engine waits for the user
  // A second request while the dialog is up, or after it in the same load, is refused.
  EXPECT_TRUE(request(L"https://myvibrel.com/api/other")->cancelled);
  asked_.asks[0].answered(platform::Credentials{"ana", "pässword"});
  EXPECT_FALSE(first->cancelled);
  EXPECT_EQ(first->response->user_name, L"ana");
  EXPECT_EQ(first->response->password, L"pässword");
  EXPECT_EQ(first->deferral->completed, 1);
  EXPECT_FALSE(*asked_.asks[0].up);
  EXPECT_TRUE(request(L"https://myvibrel.com/api/private")->cancelled);
  navigate(L"https://myvibrel.com/elsewhere", true);  // a redirect hop is the same load
  EXPECT_TRUE(request(L"https://myvibrel.com/api/private")->cancelled);
  EXPECT_EQ(asked_.asks.size(), 1u);

  // A new page may ask once; Cancel (or Esc) refuses.
  navigate(L"https://myvibrel.com/reports");
  auto second = request(L"https://myvibrel.com/reports");
  ASSERT_EQ(asked_.asks.size(), 2u);
  asked_.asks[1].answered(std::nullopt);
  EXPECT_TRUE(second->cancelled);
  EXPECT_EQ(second->deferral->completed, 1);
  asked_.asks[1].answered(platform::Credentials{"late", "late"});  // once only
  EXPECT_FALSE(second->response->user_name);
}

// The dialog goes with the page that asked: a top-level navigation starting,
// or the view going, takes it down and refuses its request.
TEST_F(WebView2SignInTest, TheDialogIsWithdrawnWhenThePageOrTheViewGoes) {
  auto asked = request(L"https://myvibrel.com/api");
  ASSERT_EQ(asked_.asks.size(), 1u);
  navigate(L"https://myvibrel.com/next");
  EXPECT_FALSE(*asked_.asks[0].up);
  EXPECT_TRUE(asked->cancelled);
  EXPECT_EQ(asked->deferral->completed, 1);
  asked_.asks[0].answered(platform::Credentials{"ana", "x"});  // too late: nothing
  EXPECT_FALSE(asked->response->user_name);

  // Asked, and the page moves on before the dialog is shown: never shown.
  auto pending = make_scripted<ScriptedBasicAuthenticationArgs>(L"https://myvibrel.com/next");
  engine_view().BasicAuthenticationRequested.raise(rig_.engine.view.Get(), pending.Get());
  navigate(L"https://myvibrel.com/third");
  pump_pending_messages();
  EXPECT_EQ(asked_.asks.size(), 1u);
  EXPECT_TRUE(pending->cancelled);

  auto last = request(L"https://myvibrel.com/third");
  ASSERT_EQ(asked_.asks.size(), 2u);
  view_.reset();
  EXPECT_FALSE(*asked_.asks[1].up);
  EXPECT_TRUE(last->cancelled);
  EXPECT_EQ(last->deferral->completed, 1);
}

// The program's own dialog: the host only, nothing answered while it is new,
// Enter signs in with what was typed, Esc and the owner going cancel.
TEST(WebView2SignInDialog, ItNamesTheHostIgnoresTheFirstMomentAndAnswersOnce) {
  enum class End { Enter, Escape, OwnerGoes };
  for (End end : {End::Enter, End::Escape, End::OwnerGoes}) {
    SCOPED_TRACE(static_cast<int>(end));
    auto owner = std::make_unique<TestWindow>();
    std::vector<std::optional<platform::Credentials>> answers;
    auto dialog = platform::show_credentials_dialog(
        owner->hwnd(), platform::authentication_message("myvibrel.com", false),
        [&](std::optional<platform::Credentials> answer) { answers.push_back(std::move(answer)); });
    ASSERT_TRUE(dialog);
    HWND window = FindWindowW(platform::kCredentialsDialogClassName, L"Sign In");
    ASSERT_TRUE(window);
    EXPECT_EQ(GetWindow(window, GW_OWNER), owner->hwnd());
    EXPECT_TRUE(FindWindowExW(window, nullptr, L"STATIC", L"Sign in to myvibrel.com"));
    HWND user = GetDlgItem(window, 100);
    HWND password = GetDlgItem(window, 101);
    HWND cancel = GetDlgItem(window, IDCANCEL);
    ASSERT_TRUE(user && password && cancel);
    EXPECT_TRUE(GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD);
    // Just shown: a click or key lands nowhere.
    EXPECT_FALSE(IsWindowEnabled(user));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(pump_until([&] { return IsWindowEnabled(user) != FALSE; }));
    SetWindowTextW(user, L"ana");
    SetWindowTextW(password, L"pässword");
    switch (end) {
      case End::Enter:
        SendMessageW(password, WM_KEYDOWN, VK_RETURN, 0);
        break;
      case End::Escape:
        SendMessageW(user, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
      case End::OwnerGoes:
        owner.reset();
        break;
    }
    ASSERT_EQ(answers.size(), 1u);
    if (end == End::Enter) {
      ASSERT_TRUE(answers[0]);
      EXPECT_EQ(answers[0]->user_name, "ana");
      EXPECT_EQ(answers[0]->password, "pässword");
    } else {
      EXPECT_FALSE(answers[0]);
    }
    dialog.reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(answers.size(), 1u);
  }
}

// --- script dialogs -------------------------------------------------------------

// The dialogs the glue showed, answered by the test: OK unless told otherwise.
struct AskedScriptDialogs {
  std::vector<platform::ScriptDialogQuestion> questions;
  std::deque<platform::ScriptDialogAnswer> answers;

  platform::ScriptDialogAsker asker() {
    return [this](HWND owner, const platform::ScriptDialogQuestion& question) {
      EXPECT_NE(owner, nullptr);
      questions.push_back(question);
      if (answers.empty()) return platform::ScriptDialogAnswer{true, false, {}};
      auto answer = answers.front();
      answers.pop_front();
      return answer;
    };
  }
};

class WebView2ScriptDialogTest : public WebView2ViewTest {
 protected:
  void SetUp() override {
    rig_.ask_script_dialog = asked_.asker();
    view_ = make();
    ASSERT_TRUE(view_);
    engine_view().source = L"https://myvibrel.com/dashboard";
  }
  // Raised as the engine does; the dialog, if any, is shown once the test
  // dispatches the thread's messages.
  ComPtr<ScriptedScriptDialogOpeningArgs> open(
      const wchar_t* uri,
      COREWEBVIEW2_SCRIPT_DIALOG_KIND kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT,
      const wchar_t* message = L"Saved.", const wchar_t* default_text = L"") {
    auto args = make_scripted<ScriptedScriptDialogOpeningArgs>(uri, kind, message, default_text);
    engine_view().ScriptDialogOpening.raise(rig_.engine.view.Get(), args.Get());
    return args;
  }
  // Refused at once: nothing waits and nothing is shown.
  void expect_refused(const ComPtr<ScriptedScriptDialogOpeningArgs>& args, bool accepted = false) {
    EXPECT_FALSE(args->deferral);
    EXPECT_EQ(args->accepted, accepted);
  }
  void navigate(const wchar_t* uri) {
    auto args = make_scripted<ScriptedNavigationStartingArgs>(uri, false, true);
    engine_view().NavigationStarting.raise(rig_.engine.view.Get(), args.Get());
  }

  AskedScriptDialogs asked_;
  std::unique_ptr<platform::WebView> view_;
};

// A frame of another site never speaks for the page: its dialog is refused
// without one shown, and its leave-page question cannot keep the user.
TEST_F(WebView2ScriptDialogTest, AFramedOtherOriginsDialogIsRefusedWithoutADialog) {
  EXPECT_EQ(rig_.engine.settings->values["AreDefaultScriptDialogsEnabled"], L"0");
  for (const wchar_t* uri :
       {L"https://frame.example/ad", L"http://myvibrel.com/", L"https://myvibrel.com:8443/",
        L"https://sub.myvibrel.com/", L"data:text/html,<script>alert(1)</script>", L"about:blank",
        L"not an address"}) {
    SCOPED_TRACE(platform::to_utf8(uri));
    expect_refused(open(uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM));
    expect_refused(open(uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD), true);
  }
  // A page of the program's (no origin of its own) has no one to speak for.
  engine_view().source = L"about:blank";
  expect_refused(open(L"https://myvibrel.com/dashboard"));
  pump_pending_messages();
  EXPECT_TRUE(asked_.questions.empty());
}

// The page's own dialog waits for the user, titled with the page's origin,
// and is answered as the user answered once the dialog is done.
TEST_F(WebView2ScriptDialogTest, ThePagesOwnDialogIsTitledWithItsOriginAndAnsweredByTheUser) {
  using Kind = platform::ScriptDialogKind;
  struct Case {
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
    const wchar_t* message;
    platform::ScriptDialogAnswer answer;
    Kind shown;
    bool accepted;
    std::wstring result_text;
  };
  const Case cases[] = {
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, L"Saved.", {true, false, {}}, Kind::Alert, true, L""},
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM,
       L"Delete the report?",
       {},
       Kind::Confirm,
       false,
       L""},
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM,
       L"Delete the report?",
       {true, false, {}},
       Kind::Confirm,
       true,
       L""},
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT,
       L"Name?",
       {true, false, "Ana"},
       Kind::Prompt,
       true,
       L"Ana"},
      {COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD, L"", {}, Kind::LeavePage, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::to_utf8(c.message));
    navigate(L"https://myvibrel.com/reports");  // each on a page of its own
    asked_.questions.clear();
    asked_.answers = {c.answer};
    auto args = open(L"https://myvibrel.com/reports", c.kind, c.message, L"you");
    // Nothing shown inside the engine's callback: the engine waits.
    EXPECT_TRUE(asked_.questions.empty());
    ASSERT_TRUE(args->deferral);
    EXPECT_EQ(args->deferral->completed, 0);
    pump_pending_messages();
    ASSERT_EQ(asked_.questions.size(), 1u);
    const platform::ScriptDialogQuestion& shown = asked_.questions[0];
    EXPECT_EQ(shown.title, "https://myvibrel.com says");
    EXPECT_EQ(shown.kind, c.shown);
    EXPECT_EQ(shown.message, platform::to_utf8(c.message));
    EXPECT_EQ(shown.default_text, c.shown == Kind::Prompt ? "you" : "");
    EXPECT_FALSE(shown.offer_stop);
    EXPECT_EQ(args->accepted, c.accepted);
    EXPECT_EQ(args->result_text, c.result_text);
    EXPECT_EQ(args->deferral->completed, 1);
  }
}

// A page that asks again and again is offered a way out from the third
// dialog on; taken, the page's dialogs are refused until it navigates.
TEST_F(WebView2ScriptDialogTest, TheThirdDialogOffersStoppingAndAfterItDialogsAreRefused) {
  const wchar_t* page = L"https://myvibrel.com/dashboard";
  for (int i = 0; i < 2; ++i) {
    open(page);
    pump_pending_messages();
  }
  asked_.answers = {{false, true, {}}};
  auto third = open(page, COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM);
  pump_pending_messages();
  ASSERT_EQ(asked_.questions.size(), 3u);
  EXPECT_FALSE(asked_.questions[0].offer_stop);
  EXPECT_FALSE(asked_.questions[1].offer_stop);
  EXPECT_TRUE(asked_.questions[2].offer_stop);
  EXPECT_FALSE(third->accepted);
  EXPECT_EQ(third->deferral->completed, 1);

  expect_refused(open(page, COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT));
  expect_refused(open(page, COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD), true);
  // A redirect is the same page; a new page asks afresh.
  auto hop = make_scripted<ScriptedNavigationStartingArgs>(page, true, false);
  engine_view().NavigationStarting.raise(rig_.engine.view.Get(), hop.Get());
  expect_refused(open(page));
  pump_pending_messages();
  EXPECT_EQ(asked_.questions.size(), 3u);
  navigate(L"https://myvibrel.com/reports");
  auto fresh = open(L"https://myvibrel.com/reports");
  pump_pending_messages();
  ASSERT_EQ(asked_.questions.size(), 4u);
  EXPECT_FALSE(asked_.questions[3].offer_stop);
  EXPECT_EQ(fresh->deferral->completed, 1);
}

// A dialog still waiting to be shown when the view goes is never shown, and
// the engine is not left waiting.
TEST_F(WebView2ScriptDialogTest, ADialogWaitingWhenTheViewGoesIsAnsweredAsCancelled) {
  auto args = open(L"https://myvibrel.com/dashboard", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM);
  ASSERT_TRUE(args->deferral);
  view_.reset();
  pump_pending_messages();
  EXPECT_TRUE(asked_.questions.empty());
  EXPECT_FALSE(args->accepted);
  EXPECT_EQ(args->deferral->completed, 1);
}

// --- notifications --------------------------------------------------------------

// The notifications the glue showed as the program's, ended by the test as the
// user would end them.
struct ShownToasts {
  struct Toast {
    HWND owner = nullptr;
    platform::NotificationToastContent content;
    platform::NotificationToastEnded ended;
    std::shared_ptr<bool> up;  // false once the glue has let it go
  };
  class Held final : public platform::NotificationToast {
   public:
    explicit Held(std::shared_ptr<bool> up) : up_(std::move(up)) {}
    ~Held() override { *up_ = false; }

   private:
    std::shared_ptr<bool> up_;
  };

  std::vector<Toast> toasts;
  bool refuse = false;  // as when the desktop cannot show one

  platform::NotificationToaster toaster() {
    return [this](HWND owner, const platform::NotificationToastContent& content,
                  platform::NotificationToastEnded ended)
               -> std::unique_ptr<platform::NotificationToast> {
      if (refuse) return nullptr;
      auto up = std::make_shared<bool>(true);
      toasts.push_back({owner, content, std::move(ended), up});
      return std::make_unique<Held>(up);
    };
  }
};

class WebView2NotificationTest : public WebView2ViewTest {
 protected:
  void SetUp() override {
    rig_.show_notification = shown_.toaster();
    view_ = make();
    ASSERT_TRUE(view_);
  }
  ComPtr<ScriptedNotificationReceivedArgs> receive(const wchar_t* title = L"Invoice paid",
                                                   const wchar_t* body = L"\u20ac120 from Acme") {
    return engine_view().receive_notification(title, body);
  }
  using Reports = std::vector<std::string>;

  ShownToasts shown_;
  std::unique_ptr<platform::WebView> view_;
};

// Handled, so the engine shows nothing of its own; shown as the program's,
// over its window, with the page's words; the page hears it was shown. One
// the desktop cannot show is left to the engine.
TEST_F(WebView2NotificationTest, APagesNotificationIsShownAsTheProgramsOwnInsteadOfTheEngines) {
  auto args = receive();
  EXPECT_TRUE(args->notification().handled);
  EXPECT_TRUE(engine_view().engine_notifications.empty());
  ASSERT_EQ(shown_.toasts.size(), 1u);
  EXPECT_EQ(shown_.toasts[0].owner, rig_.window.hwnd());
  EXPECT_EQ(shown_.toasts[0].content.title, "Invoice paid");
  EXPECT_EQ(shown_.toasts[0].content.body,
            "\xe2\x82\xac"
            "120 from Acme");
  EXPECT_EQ(args->notification().reports, Reports{"shown"});

  shown_.refuse = true;
  auto left = receive(L"Not shown", L"");
  EXPECT_FALSE(left->notification().handled);
  EXPECT_THAT(engine_view().engine_notifications, ElementsAre(L"Not shown"));
  EXPECT_TRUE(left->notification().reports.empty());
}

// The click brings the minimised window back and to the front before the
// page's click handler runs; the notification is gone, and the page hears so.
TEST_F(WebView2NotificationTest, AClickBringsTheWindowForwardAndRunsThePagesClickHandler) {
  HWND window = rig_.window.hwnd();
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));
  auto args = receive();
  ASSERT_EQ(shown_.toasts.size(), 1u);
  shown_.toasts[0].ended(platform::NotificationToastEnd::Clicked);
  // Told once the toast's own message has been handled.
  EXPECT_EQ(args->notification().reports, Reports{"shown"});
  pump_pending_messages();
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(args->notification().reports, (Reports{"shown", "clicked", "closed"}));
  EXPECT_FALSE(*shown_.toasts[0].up);
  EXPECT_EQ(args->notification().CloseRequested.registered(), 0u);
}

// Dismissed by the user, it is closed for the page and the window stays where
// it is; closed by the page, it is taken down without a word back.
TEST_F(WebView2NotificationTest, ADismissedNotificationIsClosedAndOneThePageClosesIsTakenDown) {
  HWND window = rig_.window.hwnd();
  ShowWindow(window, SW_MINIMIZE);
  auto dismissed = receive(L"Dismissed");
  auto closed = receive(L"Closed by the page");
  ASSERT_EQ(shown_.toasts.size(), 2u);

  shown_.toasts[0].ended(platform::NotificationToastEnd::Dismissed);
  pump_pending_messages();
  EXPECT_EQ(dismissed->notification().reports, (Reports{"shown", "closed"}));
  EXPECT_FALSE(*shown_.toasts[0].up);
  EXPECT_TRUE(IsIconic(window));

  closed->notification().close_from_page();
  EXPECT_FALSE(*shown_.toasts[1].up);
  EXPECT_EQ(closed->notification().reports, Reports{"shown"});
  EXPECT_EQ(closed->notification().CloseRequested.registered(), 0u);
}

// A page cannot fill the desktop with notifications: past the limit its
// oldest is closed.
TEST_F(WebView2NotificationTest, PastTheLimitThePagesOldestNotificationIsClosed) {
  std::vector<ComPtr<ScriptedNotificationReceivedArgs>> received;
  for (std::size_t i = 0; i <= platform::kNotificationsShownAtOnce; ++i) {
    received.push_back(receive(std::to_wstring(i).c_str()));
  }
  ASSERT_EQ(shown_.toasts.size(), platform::kNotificationsShownAtOnce + 1);
  EXPECT_FALSE(*shown_.toasts[0].up);
  EXPECT_EQ(received[0]->notification().reports, (Reports{"shown", "closed"}));
  for (std::size_t i = 1; i < shown_.toasts.size(); ++i) {
    EXPECT_TRUE(*shown_.toasts[i].up) << i;
    EXPECT_EQ(received[i]->notification().reports, Reports{"shown"}) << i;
  }
}

// The view going takes its notifications down; a click still on its way
// reaches nothing.
TEST_F(WebView2NotificationTest, TheViewGoingTakesItsNotificationsDown) {
  auto args = receive();
  ASSERT_EQ(shown_.toasts.size(), 1u);
  auto ended = shown_.toasts[0].ended;
  ended(platform::NotificationToastEnd::Clicked);
  view_.reset();
  pump_pending_messages();
  EXPECT_FALSE(*shown_.toasts[0].up);
  EXPECT_EQ(args->notification().reports, Reports{"shown"});
  EXPECT_EQ(args->notification().CloseRequested.registered(), 0u);
  EXPECT_EQ(engine_view().NotificationReceived.registered(), 0u);
}

TEST_F(WebView2ViewTest, ARuntimeWithoutNotificationEventsKeepsTheEnginesOwn) {
  ShownToasts shown;
  rig_.show_notification = shown.toaster();
  rig_.engine.web_view_level = 23;
  auto view = make();
  ASSERT_TRUE(view);
  EXPECT_EQ(engine_view().NotificationReceived.added(), 0);
  engine_view().receive_notification(L"Invoice paid", L"");
  EXPECT_THAT(engine_view().engine_notifications, ElementsAre(L"Invoice paid"));
  EXPECT_TRUE(shown.toasts.empty());
}

// A page in full screen is named over the content for a few seconds, in a
// notice that takes neither the focus nor the clicks. The engine does not say
// which document asked: the page's site is named.
TEST_F(WebView2ViewTest, FullScreenIsNamedInANoticeThatTakesNoFocusAndGoesByItself) {
  auto view = make();
  ASSERT_TRUE(view);
  engine_view().source = L"https://myvibrel.com/dashboard";
  HWND host = GetParent(rig_.engine.controller->engine_window);
  SetFocus(host);
  HWND focused = GetFocus();
  HWND active = GetActiveWindow();
  auto full_screen = [&](bool contains) {
    engine_view().contains_full_screen_element = contains;
    engine_view().ContainsFullScreenElementChanged.raise(rig_.engine.view.Get(), nullptr);
  };
  auto notice = [] { return FindWindowW(platform::kScreenNoticeClassName, nullptr); };

  full_screen(true);
  HWND shown = notice();
  ASSERT_TRUE(shown);
  wchar_t text[128] = {};
  GetWindowTextW(shown, text, 128);
  EXPECT_STREQ(text, L"myvibrel.com is full screen \u2014 press Esc to exit");
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_EQ(GetWindow(shown, GW_OWNER), rig_.window.hwnd());
  LONG ex_style = GetWindowLongW(shown, GWL_EXSTYLE);
  EXPECT_EQ(ex_style & (WS_EX_NOACTIVATE | WS_EX_TRANSPARENT),
            WS_EX_NOACTIVATE | WS_EX_TRANSPARENT);
  EXPECT_EQ(GetFocus(), focused);
  EXPECT_EQ(GetActiveWindow(), active);
  RECT over{}, place{};
  GetWindowRect(host, &over);
  GetWindowRect(shown, &place);
  EXPECT_TRUE(place.left >= over.left && place.right <= over.right && place.top >= over.top);
  EXPECT_TRUE(pump_until([&] { return !IsWindow(shown); }));

  // Out of full screen, or the view gone: the notice goes at once.
  full_screen(true);
  ASSERT_TRUE(notice());
  full_screen(false);
  EXPECT_FALSE(notice());
  full_screen(true);
  ASSERT_TRUE(notice());
  view.reset();
  EXPECT_FALSE(notice());
}

// window.close() is the owner's to answer (the page's own closes the window
// as the close box does); the view never leaves its window empty by itself.
TEST_F(WebView2ViewTest, APageClosingItsWindowAsksTheOwnerAndNeverEmptiesTheWindow) {
  std::unique_ptr<platform::WebView> view;
  int closes = 0;
  WebViewConfig config = basic_config();
  config.handlers.close_requested = [&] { ++closes; };
  view = make(std::move(config));
  ASSERT_TRUE(view);
  HWND host = GetParent(rig_.engine.controller->engine_window);
  engine_view().WindowCloseRequested.raise(rig_.engine.view.Get(), nullptr);
  EXPECT_EQ(closes, 0);  // told after the engine's callback has returned
  pump_pending_messages();
  EXPECT_EQ(closes, 1);
  // An owner that keeps the window keeps a whole view in it.
  EXPECT_TRUE(IsWindow(host));
  EXPECT_TRUE(IsWindowVisible(host));
  EXPECT_FALSE(rig_.engine.controller->closed);

  // An owner that lets the view go (with its window) takes everything away.
  config = basic_config();
  WebView2Rig rig;
  int told = 0;
  std::unique_ptr<platform::WebView> owned;
  config.handlers.close_requested = [&] {
    ++told;
    owned.reset();
  };
  auto made = rig.make_view(std::move(config));
  ASSERT_TRUE(made);
  owned = std::move(*made);
  rig.engine.view->WindowCloseRequested.raise(rig.engine.view.Get(), nullptr);
  pump_pending_messages();
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(owned);
  EXPECT_TRUE(rig.engine.controller->closed);
  EXPECT_EQ(rig.engine.view->registered_handlers(), 0u);
}

TEST_F(WebView2ViewTest, TheEnginesProcessFailuresReachTheHandlers) {
  std::vector<platform::ProcessEnd> ends;
  std::vector<bool> responsive;
  WebViewConfig config = basic_config();
  config.handlers.process_ended = [&](platform::ProcessEnd end) { ends.push_back(end); };
  config.handlers.responsiveness_changed = [&](bool answers) { responsive.push_back(answers); };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  using Reason = std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON>;
  auto fail = [&](COREWEBVIEW2_PROCESS_FAILED_KIND kind, Reason reason) {
    auto args = make_scripted<ScriptedProcessFailedArgs>(kind, reason);
    engine_view().ProcessFailed.raise(rig_.engine.view.Get(), args.Get());
  };
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
       COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED);
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
       COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY);
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
       COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED);
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, std::nullopt);  // an old runtime
  // A sub-frame's or a helper's process leaves the page standing.
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
       COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED);
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED,
       COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED);
  using platform::ProcessEnd;
  EXPECT_THAT(ends, ElementsAre(ProcessEnd::Crashed, ProcessEnd::OutOfMemory, ProcessEnd::Ended,
                                ProcessEnd::Crashed));

  // The engine repeats "unresponsive" while the page hangs: told once, and
  // answered again once the page runs a script again. A brief stall is
  // over as soon as the page answers, so nothing is ended for it.
  auto unresponsive = [&] {
    fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
         COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE);
  };
  unresponsive();
  unresponsive();
  unresponsive();
  EXPECT_THAT(responsive, ElementsAre(false));
  ASSERT_EQ(engine_view().executions.size(), 1u);  // one question at a time
  engine_view().executions[0].second->Invoke(S_OK, L"0");
  EXPECT_THAT(responsive, ElementsAre(false, true));
  unresponsive();
  EXPECT_THAT(responsive, ElementsAre(false, true, false));
  ASSERT_EQ(engine_view().executions.size(), 2u);
  // The answer that comes after the view is gone tells no one.
  auto late = engine_view().executions[1].second;
  view.reset();
  late->Invoke(S_OK, L"0");
  EXPECT_THAT(responsive, ElementsAre(false, true, false));
}

TEST_F(WebView2ViewTest, AProgramPageStandsInForItsAddressUntilTheViewMovesOn) {
  std::vector<std::string> judged;
  WebViewConfig config = basic_config();
  config.handlers.navigation_starting = [&](const NavigationRequest& navigation) {
    judged.push_back(navigation.uri);
    return navigation.uri.starts_with("https://myvibrel.com/");
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  engine_view().source = L"https://myvibrel.com/dashboard";
  EXPECT_EQ(view->current_uri(), "https://myvibrel.com/dashboard");

  // Page navigations the engine announces before the program page's own are
  // judged as any other, an empty page the user asked for included; the
  // program page's own then goes ahead unjudged.
  struct Case {
    const wchar_t* uri;
    bool user;
  };
  const Case before[] = {
      {L"https://elsewhere.example/", false},
      {L"about:blank", true},
  };
  for (const Case& c : before) {
    SCOPED_TRACE(platform::to_utf8(c.uri));
    judged.clear();
    view->show_program_page("<p>stopped</p>", "https://myvibrel.com/dashboard");
    auto first = make_scripted<ScriptedNavigationStartingArgs>(c.uri, false, c.user);
    engine_view().NavigationStarting.raise(rig_.engine.view.Get(), first.Get());
    EXPECT_THAT(judged, ElementsAre(platform::to_utf8(c.uri)));
    EXPECT_TRUE(first->cancelled);
    pump_pending_messages();  // the engine starts the program page
    EXPECT_THAT(judged, ElementsAre(platform::to_utf8(c.uri)));
    EXPECT_EQ(engine_view().source, L"about:blank");
    EXPECT_EQ(view->current_uri(), "https://myvibrel.com/dashboard");
  }
  EXPECT_EQ(engine_view().program_pages.size(), 2u);
  // Only once: the next one is judged.
  judged.clear();
  auto again = make_scripted<ScriptedNavigationStartingArgs>(L"about:blank", false, false);
  engine_view().NavigationStarting.raise(rig_.engine.view.Get(), again.Get());
  EXPECT_THAT(judged, ElementsAre("about:blank"));
  EXPECT_EQ(view->current_uri(), "https://myvibrel.com/dashboard");
  view->reload();  // loads the address itself
  EXPECT_EQ(engine_view().navigations.back(), L"https://myvibrel.com/dashboard");
  EXPECT_EQ(engine_view().reloads, 0);

  view->end_page_process();
  EXPECT_THAT(engine_view().protocol_calls, ElementsAre(L"Page.crash"));

  // A page the engine refuses (too long) stands in for nothing, is told on
  // standard error, and the next navigation is judged.
  engine_view().source = L"https://myvibrel.com/reports";
  judged.clear();
  ::testing::internal::CaptureStderr();
  view->show_program_page(std::string(3 * 1024 * 1024, 'x'), "https://myvibrel.com/dashboard");
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(told, HasSubstr("cannot show the program's page"));
  EXPECT_THAT(told, HasSubstr("0x80070057"));  // E_INVALIDARG
  EXPECT_EQ(view->current_uri(), "https://myvibrel.com/reports");
  pump_pending_messages();
  EXPECT_THAT(judged, IsEmpty());  // nothing started
  auto after = make_scripted<ScriptedNavigationStartingArgs>(L"about:blank", false, false);
  engine_view().NavigationStarting.raise(rig_.engine.view.Get(), after.Get());
  EXPECT_THAT(judged, ElementsAre("about:blank"));
}

// --- drops --------------------------------------------------------------------

// A data object holding one list of files, as Explorer gives it.
class FileList final : public Scripted<IDataObject> {
 public:
  explicit FileList(std::vector<std::wstring> paths)
      : Scripted({IID_IDataObject}), paths_(std::move(paths)) {}
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    std::wstring list;
    for (const auto& path : paths_) list += path + L'\0';
    list += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(list.begin(), list.end(), reinterpret_cast<wchar_t*>(drop + 1));
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  std::vector<std::wstring> paths_;
};

// Outside drops are refused by the engine itself; the engine's own windows
// keep their drop target, so drag and drop inside the page still works.
TEST_F(WebView2ViewTest, DropsFromOutsideAreRefusedAndTheEnginesWindowsAreLeftAlone) {
  std::vector<platform::DragEvent> events;
  WebViewConfig config = basic_config();
  config.handlers.drag = [&](const platform::DragEvent& event) { events.push_back(event); };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  ScriptedController& controller = *rig_.engine.controller.Get();
  EXPECT_EQ(controller.allow_external_drop, false);
  HWND host = GetParent(controller.engine_window);
  auto spare = platform::make_webview2_drop_target(host, nullptr);
  EXPECT_EQ(RegisterDragDrop(host, spare.Get()), DRAGDROP_E_ALREADYREGISTERED);
  // The engine's target is still held for its window.
  auto* engine_target = static_cast<Scripted<IDropTarget>*>(controller.engine_drop_target.Get());
  EXPECT_GT(engine_target->references(), 1u);

  auto target = platform::make_webview2_drop_target(
      host, [&](const platform::DragEvent& event) { events.push_back(event); });
  POINT origin{0, 0};
  ClientToScreen(host, &origin);
  auto files = make_scripted<FileList>(std::vector<std::wstring>{L"C:\\a.txt", L"C:\\b c.txt"});
  DWORD effect = DROPEFFECT_NONE;
  target->DragEnter(files.Get(), 0, POINTL{origin.x + 5, origin.y + 6}, &effect);
  EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
  target->DragLeave();
  target->Drop(files.Get(), 0, POINTL{origin.x + 7, origin.y + 8}, &effect);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, platform::DragKind::Entered);
  EXPECT_EQ(events[0].x, 5);
  EXPECT_EQ(events[0].y, 6);
  EXPECT_EQ(events[1].kind, platform::DragKind::Left);
  EXPECT_EQ(events[2].kind, platform::DragKind::Dropped);
  EXPECT_THAT(events[2].paths, ElementsAre("C:\\a.txt", "C:\\b c.txt"));
  EXPECT_EQ(events[2].x, 7);

  view.reset();
  if (IsWindow(host)) EXPECT_EQ(RevokeDragDrop(host), DRAGDROP_E_NOTREGISTERED);
}

// --- teardown -----------------------------------------------------------------

TEST_F(WebView2ViewTest, EveryRegistrationIsRemovedAndEveryReferenceReturnedWhenTheViewGoes) {
  WebViewConfig config = basic_config();
  config.handlers.navigation_starting = [](const NavigationRequest&) { return true; };
  config.handlers.local_request = [](platform::SchemeRequest) {};
  config.handlers.script_message = [](platform::ScriptMessage) {};
  config.handlers.download_starting = [](const platform::DownloadRequest&) {
    return platform::DownloadDecision{};
  };
  config.handlers.full_screen_changed = [](bool) {};
  config.handlers.close_requested = [] {};
  config.handlers.process_ended = [](platform::ProcessEnd) {};
  config.handlers.drag = [](const platform::DragEvent&) {};
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  ScriptedWebView& engine = engine_view();
  EXPECT_EQ(engine.registered_handlers(), 18u);
  HWND host = GetParent(rig_.engine.controller->engine_window);

  view.reset();
  rig_.context.reset();
  pump_pending_messages();
  EXPECT_EQ(engine.registered_handlers(), 0u);
  for (int added :
       {engine.NavigationStarting.added(), engine.NavigationCompleted.added(),
        engine.FrameNavigationStarting.added(), engine.NewWindowRequested.added(),
        engine.WebResourceRequested.added(), engine.WebMessageReceived.added(),
        engine.ContainsFullScreenElementChanged.added(), engine.WindowCloseRequested.added(),
        engine.ProcessFailed.added(), engine.DownloadStarting.added(),
        engine.BasicAuthenticationRequested.added(), engine.LaunchingExternalUriScheme.added(),
        engine.ScriptDialogOpening.added(), engine.NotificationReceived.added(),
        engine.PermissionRequested.added(), engine.FrameCreated.added()}) {
    EXPECT_EQ(added, 1);
  }
  EXPECT_EQ(engine.ContentLoading.added(), 2);  // downloads and site permissions
  EXPECT_EQ(rig_.engine.environment->BrowserProcessExited.added(), 1);
  EXPECT_EQ(rig_.engine.environment->BrowserProcessExited.registered(), 0u);
  EXPECT_TRUE(engine.filters.empty());
  EXPECT_TRUE(rig_.engine.controller->closed);
  EXPECT_FALSE(IsWindow(host));
  // Only the scripted engine holds its objects now.
  EXPECT_EQ(rig_.engine.environment->references(), 1u);
  EXPECT_EQ(rig_.engine.controller->references(), 1u);
  EXPECT_EQ(rig_.engine.view->references(), 2u);      // and the controller
  EXPECT_EQ(rig_.engine.settings->references(), 2u);  // and the view
  EXPECT_EQ(rig_.engine.profile->references(), 2u);
  EXPECT_EQ(rig_.engine.environment->controller_options->references(), 1u);
}

TEST_F(WebView2ViewTest, AnswersStillHeldWhenTheViewGoesAreDroppedQuietly) {
  std::vector<platform::ScriptMessage> messages;
  std::vector<platform::SchemeRequest> requests;
  WebViewConfig config = basic_config();
  config.handlers.script_message = [&](platform::ScriptMessage m) {
    messages.push_back(std::move(m));
  };
  config.handlers.local_request = [&](platform::SchemeRequest r) {
    requests.push_back(std::move(r));
  };
  auto view = make(std::move(config));
  ASSERT_TRUE(view);
  auto message = make_scripted<ScriptedWebMessageArgs>(L"e5:1:call");
  engine_view().WebMessageReceived.raise(rig_.engine.view.Get(), message.Get());
  auto request = make_scripted<ScriptedWebResourceRequestedArgs>(L"http://vibrel.localhost/");
  engine_view().WebResourceRequested.raise(rig_.engine.view.Get(), request.Get());
  ASSERT_EQ(messages.size(), 1u);
  ASSERT_EQ(requests.size(), 1u);
  view.reset();
  // Answered, and let go, on a worker: what they hold of the engine is
  // released on the user-interface thread all the same.
  std::thread worker([&] {
    messages[0].reply->resolve("1");
    requests[0].responder->respond(platform::SchemeResponse{});
    messages.clear();
    requests.clear();
  });
  worker.join();
  pump_pending_messages();
  EXPECT_TRUE(engine_view().posted_messages.empty());
  EXPECT_EQ(request->deferral->completed, 0);
  const std::set<DWORD> ui_thread{GetCurrentThreadId()};
  EXPECT_EQ(engine_view().release_threads(), ui_thread);
  EXPECT_EQ(request->release_threads(), ui_thread);
  EXPECT_EQ(request->deferral->release_threads(), ui_thread);
}

}  // namespace
}  // namespace vibrel::testing
