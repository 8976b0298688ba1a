/*
 * Drives create_web_view against a scripted platform that records its calls and can be told to
 * fail at chosen steps. Each test starts from a fresh folder and an open window, adjusts the
 * script or the runtime, asks for a web view, and then checks the result, the recorded calls and
 * the engine contexts left in the runtime. Together the tests fix the order of the steps: the data
 * folder, the runtime check, the engine context, the web view, and last the loading of the start
 * page.
 */
#include "engine/create_web_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/engine_runtime.h"
#include "engine/runtime_missing_dialog.h"
#include "platform/scripted/scripted_platform.h"

namespace vibrel {

// Names, not bytes, in failure messages.
static void PrintTo(WebViewErrorKind kind, std::ostream* out) {
  // Indexed by the enumerator's value, so the names must stay in the order of the enum and grow
  // with it.
  constexpr const char* kNames[] = {"RuntimeNotInstalled", "DataFolderError", "EngineError"};
  *out << kNames[static_cast<int>(kind)];
}

namespace platform {
// GoogleTest finds PrintTo by the namespace of the argument's type, so the printers for platform
// types have to stand in that namespace.
static void PrintTo(TaskDialogIcon icon, std::ostream* out) {
  constexpr const char* kNames[] = {"None", "Error", "Warning", "Information"};
  *out << kNames[static_cast<int>(icon)];
}
static void PrintTo(ScrollBarStyle style, std::ostream* out) {
  *out << (style == ScrollBarStyle::Default ? "Default" : "FluentOverlay");
}
static void PrintTo(Theme theme, std::ostream* out) {
  *out << (theme == Theme::Light ? "Light" : "Dark");
}
}  // namespace platform

namespace {

namespace fs = std::filesystem;
using platform::ScriptedEngineContext;
using platform::ScriptedPlatform;
using platform::ScriptedWebView;
using platform::ScriptedWindow;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Also the name of the profile folder under the local application data, as profile_folder() spells
// it.
constexpr const char* kIdentifier = "com.myvibrel.app";
constexpr const char* kStartUrl = "https://myvibrel.com/dashboard";

// Holds what create_web_view works on: the scripted platform, the runtime with its shared
// contexts, and one open window. The defaults describe a machine where creation succeeds, so a
// test changes just the condition it is about, before calling create().
class CreateWebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's folders.
    root_ = fs::temp_directory_path() /
            ("vibrel-engine-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a crashed run may have left, since process ids come round again.
    fs::remove_all(root_);
    fs::create_directories(root_);
    // Not created here: making the folders below it is part of what is under test.
    platform_.script.local_app_data = root_ / "Local";
    runtime_.runtime_available = true;
    runtime_.identifier = kIdentifier;
    // Opening the window is recorded as well, which is why the full call lists below begin with
    // create_window.
    window_ = open_window();
  }
  void TearDown() override { fs::remove_all(root_); }

  std::unique_ptr<platform::Window> open_window() {
    platform::WindowAttributes attributes;
    attributes.title = "Vibrel";
    return std::move(*platform_.create_window(std::move(attributes)));
  }

  static WebViewRequest request(std::string label = "main") {
    WebViewRequest request;
    request.label = std::move(label);
    request.start_url = kStartUrl;
    return request;
  }

  // A null window stands for the fixture's own; a test passes another when it needs two web views
  // at once.
  auto create(WebViewRequest request, platform::Window* window = nullptr,
              platform::Theme theme = platform::Theme::Light) {
    return create_web_view(platform_, runtime_, window ? *window : *window_, theme,
                           std::move(request));
  }

  // The downcast holds because the views come from the scripted platform. The reference is into
  // the view, so the view must outlive its use.
  static const ScriptedWebView& scripted(const std::unique_ptr<platform::WebView>& view) {
    return static_cast<const ScriptedWebView&>(*view);
  }

  fs::path profile_folder() const { return root_ / "Local" / kIdentifier; }

  fs::path root_;
  ScriptedPlatform platform_;
  EngineRuntime runtime_;
  // Declared last so that it is destroyed first, while the platform that made it still exists.
  std::unique_ptr<platform::Window> window_;
};

TEST_F(CreateWebViewTest, MissingRuntimeShowsTheDialogAfterPreparingTheFolder) {
  // The exact call list below ends with the dialog and its links, which shows that neither an
  // engine context nor a web view was attempted. The folder is asked for before the dialog and
  // exists afterwards.
  runtime_.runtime_available = false;
  int clicks = 0;
  platform_.script.on_task_dialog = [&](const platform::TaskDialog& dialog) {
    // The link can be followed more than once: the dialog stays up.
    dialog.hyperlink_clicked(kWebView2RuntimeMissing.download_address);
    dialog.hyperlink_clicked(kWebView2RuntimeMissing.download_address);
    // Counts dialogs shown, not links followed: the callback runs once and follows the link twice.
    ++clicks;
  };

  auto view = create(request());

  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().kind, WebViewErrorKind::RuntimeNotInstalled);
  EXPECT_FALSE(view.error().description.empty());
  EXPECT_TRUE(fs::is_directory(profile_folder()));
  EXPECT_EQ(clicks, 1);
  // ElementsAre demands the whole list in order. Each click probes the address as a path before
  // handing it to the shell, and the second click repeats both steps.
  EXPECT_THAT(
      platform_.calls,
      ElementsAre("create_window \"Vibrel\" 800x600", "local_app_data_folder",
                  "show_task_dialog Error",
                  std::string("probe_path ") + kWebView2RuntimeMissing.download_address,
                  std::string("shell_execute ") + kWebView2RuntimeMissing.download_address,
                  std::string("probe_path ") + kWebView2RuntimeMissing.download_address,
                  std::string("shell_execute ") + kWebView2RuntimeMissing.download_address));

  ASSERT_EQ(platform_.dialogs.size(), 1u);
  const auto& dialog = platform_.dialogs[0];
  EXPECT_EQ(dialog.title, "Error");
  EXPECT_EQ(dialog.icon, platform::TaskDialogIcon::Error);
  EXPECT_EQ(dialog.content,
            "Could not find the WebView2 Runtime.\n"
            "\n"
            "Make sure it is installed or download it from "
            "<A HREF=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2/\">"
            "https://developer.microsoft.com/en-us/microsoft-edge/webview2/</A>\n"
            "\n"
            "You may have it installed on another user account, but it is not available for "
            "this one.\n");
  EXPECT_TRUE(dialog.enable_hyperlinks);
  EXPECT_TRUE(dialog.allow_cancellation);
  EXPECT_TRUE(dialog.ok_button);

  ASSERT_EQ(platform_.shell_requests.size(), 2u);
  // Fields other than the file keep their defaults, so the comparison also fails if the request
  // carries anything more.
  platform::ShellRequest expected;
  expected.file = kWebView2RuntimeMissing.download_address;
  EXPECT_EQ(platform_.shell_requests[0], expected);
}

// The dialog keeps its form on every engine; its words name the engine the
// backend shows pages with, and its link leads to where that engine is got.
TEST_F(CreateWebViewTest, MissingRuntimeDialogNamesTheBackendsEngine) {
  struct Case {
    platform::WebEngine engine;
    const char* content;
    const char* link;
  } cases[] = {
      {platform::WebEngine::WebView2,
       "Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from "
       "<A HREF=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2/\">"
       "https://developer.microsoft.com/en-us/microsoft-edge/webview2/</A>\n\nYou may have it "
       "installed on another user account, but it is not available for this one.\n",
       "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"},
      {platform::WebEngine::WebKitGtk,
       "Could not find WebKitGTK 4.1.\n\nMake sure the package libwebkit2gtk-4.1-0 is installed "
       "or download it from <A HREF=\"https://packages.debian.org/bookworm/libwebkit2gtk-4.1-0\">"
       "https://packages.debian.org/bookworm/libwebkit2gtk-4.1-0</A>\n\nIt may be installed only "
       "in part, without the programs it runs pages in; installing the package again repairs "
       "it.\n",
       "https://packages.debian.org/bookworm/libwebkit2gtk-4.1-0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // A platform of its own for each case, so that the count of shell requests below starts from
    // zero.
    ScriptedPlatform platform;
    platform.script.web_engine = c.engine;
    platform::TaskDialog dialog = runtime_missing_dialog(platform);
    EXPECT_EQ(dialog.title, "Error");
    EXPECT_EQ(dialog.content, c.content);
    EXPECT_EQ(runtime_missing_texts(c.engine).download_address, std::string(c.link));
    // Called directly, without showing the dialog, since the callback is part of the dialog that
    // was built.
    dialog.hyperlink_clicked(c.link);
    ASSERT_EQ(platform.shell_requests.size(), 1u);
    EXPECT_EQ(platform.shell_requests[0].file, c.link);
  }
}

// A link that cannot open is not the reason for the failure: the error must still name the missing
// runtime, not the shell's complaint.
TEST_F(CreateWebViewTest, MissingRuntimeFailsTheSameWhenTheLinkCannotOpen) {
  runtime_.runtime_available = false;
  platform_.script.fail_shell_execute = platform::ShellError{2, "No such file or directory"};
  platform_.script.on_task_dialog = [](const platform::TaskDialog& dialog) {
    dialog.hyperlink_clicked(kWebView2RuntimeMissing.download_address);
  };
  auto view = create(request());
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().kind, WebViewErrorKind::RuntimeNotInstalled);
}

TEST_F(CreateWebViewTest, UnwritableDataFolderFailsWithoutDialog) {
  // A regular file takes the place of a parent folder, so nothing can be created beneath it
  // whatever the user's rights. The temporary stream closes at the end of the statement, before
  // the path is used.
  std::ofstream(root_ / "file") << "in the way";
  platform_.script.local_app_data = root_ / "file" / "Local";
  runtime_.runtime_available = false;  // the folder is checked first all the same

  auto view = create(request());

  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().kind, WebViewErrorKind::DataFolderError);
  // The description is the system's own message for the error code, so the expected text is taken
  // from the same source instead of being written out.
  EXPECT_EQ(view.error().description, std::make_error_code(std::errc::not_a_directory).message());
  EXPECT_TRUE(platform_.dialogs.empty());
  // The failure comes before any context is made, so nothing is left registered for the folder.
  EXPECT_EQ(runtime_.contexts.size(), 0u);
}

// Not knowing the folder is not an error, unlike failing to create it: the context is requested
// without a folder, which the platform records as <default>.
TEST_F(CreateWebViewTest, UnknownLocalAppDataLeavesTheFolderToTheEngine) {
  platform_.script.local_app_data = std::nullopt;
  auto view = create(request());
  ASSERT_TRUE(view) << view.error().description;
  EXPECT_THAT(platform_.calls, Contains("create_engine_context <default>"));
}

TEST_F(CreateWebViewTest, StartsTheEngineWithTheApplicationsOptionsAndSettings) {
  platform_.script.ui_language = "pt-PT";
  auto view = create(request(), nullptr, platform::Theme::Dark);
  ASSERT_TRUE(view) << view.error().description;

  // The language is asked for before the context because it is one of the context's options, and
  // the page is loaded after the web view exists.
  EXPECT_THAT(platform_.calls, ElementsAre("create_window \"Vibrel\" 800x600",
                                           "local_app_data_folder", "user_default_ui_language",
                                           "create_engine_context " + profile_folder().string(),
                                           std::string("create_web_view main ") + kStartUrl,
                                           std::string("load_uri ") + kStartUrl));

  ASSERT_EQ(runtime_.contexts.labels(profile_folder()), std::set<std::string>{"main"});
  // Gets at the existing context through the registry. The factory passed in always fails, so
  // acquire can succeed only by handing back the context already held for this folder.
  auto context = runtime_.contexts.acquire(profile_folder(), "main", [] {
    return std::expected<std::shared_ptr<platform::EngineContext>, platform::Error>(
        std::unexpected(platform::Error{"not reused"}));
  });
  ASSERT_TRUE(context);
  const auto& options = static_cast<const ScriptedEngineContext&>(**context).options();
  // Compared as one string, so the order and spacing of the switches matter as well as their
  // presence.
  EXPECT_EQ(options.additional_browser_arguments,
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            "--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(options.language, "pt-PT");
#ifdef VIBREL_ENGINE_SDK_TARGET_VERSION
  // The build may supply the version through the macro; otherwise the literal below is expected,
  // and it must change together with the default it mirrors.
  EXPECT_EQ(options.target_compatible_browser_version, VIBREL_ENGINE_SDK_TARGET_VERSION);
#else
  EXPECT_EQ(options.target_compatible_browser_version, "145.0.3800.47");
#endif
  EXPECT_FALSE(options.are_browser_extensions_enabled);
  EXPECT_EQ(options.scroll_bar_style, platform::ScrollBarStyle::Default);
  EXPECT_TRUE(options.is_tracking_prevention_enabled);
  EXPECT_FALSE(options.allow_single_sign_on_using_os_primary_account);
  EXPECT_FALSE(options.exclusive_user_data_folder_access);
  EXPECT_FALSE(options.is_custom_crash_reporting_enabled);
  using platform::ReleaseChannel;
  // Order is checked too, from the stable channel to the least settled one.
  EXPECT_THAT(options.release_channels, ElementsAre(ReleaseChannel::Stable, ReleaseChannel::Beta,
                                                    ReleaseChannel::Dev, ReleaseChannel::Canary));

  const auto& config = scripted(*view).config();
  EXPECT_EQ(config.label, "main");
  EXPECT_EQ(config.preferred_color_scheme, platform::Theme::Dark);
  const auto& s = config.settings;
  EXPECT_FALSE(s.is_status_bar_enabled);
  EXPECT_TRUE(s.are_default_context_menus_enabled);
  EXPECT_FALSE(s.is_zoom_control_enabled);
  EXPECT_FALSE(s.is_pinch_zoom_enabled);
  EXPECT_FALSE(s.are_dev_tools_enabled);
  EXPECT_TRUE(s.is_script_enabled);
  // An empty optional differs from false: it says that no choice was made, and the same goes for
  // the user agent below.
  EXPECT_EQ(s.are_browser_accelerator_keys_enabled, std::nullopt);
  EXPECT_TRUE(s.is_general_autofill_enabled);
  EXPECT_FALSE(s.is_swipe_navigation_enabled);
  EXPECT_TRUE(s.is_non_client_region_support_enabled);
  EXPECT_EQ(s.user_agent, std::nullopt);
}

// Contexts are kept by folder and list the labels using them. Two windows with the same identifier
// share a folder, so the second request must add its label to the first context instead of
// creating another.
TEST_F(CreateWebViewTest, SecondWebViewSharesTheEngineContextOfItsFolder) {
  auto second_window = open_window();
  auto first = create(request("main"));
  auto second = create(request("second"), second_window.get());
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);

  // Matched by prefix, because the folder that follows the name differs from run to run.
  auto created = std::ranges::count_if(platform_.calls, [](const std::string& call) {
    return call.starts_with("create_engine_context");
  });
  EXPECT_EQ(created, 1);
  EXPECT_EQ(runtime_.contexts.size(), 1u);
  EXPECT_EQ(runtime_.contexts.labels(profile_folder()), (std::set<std::string>{"main", "second"}));
}

TEST_F(CreateWebViewTest, EngineFailuresAreEngineErrors) {
  platform_.script.fail_engine_context = platform::Error{"0x80070002"};
  auto view = create(request());
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().kind, WebViewErrorKind::EngineError);
  EXPECT_EQ(view.error().description, "failed to create webview: 0x80070002");
  EXPECT_EQ(runtime_.contexts.size(), 0u);  // a later attempt starts afresh

  // The first failure is lifted so that the second attempt gets past the context and fails one
  // step later. Both steps give the same kind and prefix, and the platform's own text tells them
  // apart.
  platform_.script.fail_engine_context.reset();
  platform_.script.fail_web_view = platform::Error{"controller refused"};
  view = create(request());
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().kind, WebViewErrorKind::EngineError);
  EXPECT_EQ(view.error().description, "failed to create webview: controller refused");
}

// Calls the handlers as the engine would. Full screen acts on the window itself, while closing,
// drags and navigation go to the callbacks in the request.
TEST_F(CreateWebViewTest, EngineEventsReachTheWindowAndTheOwner) {
  int destroy_requests = 0;
  std::vector<platform::DragKind> drags;
  std::vector<std::string> navigations;
  // The callbacks capture local variables by reference, so those are declared before the view and
  // outlive it.
  auto req = request();
  req.close_window = [&] { ++destroy_requests; };
  req.drag = [&](const platform::DragEvent& event) { drags.push_back(event.kind); };
  req.navigation_policy = [&](const platform::NavigationRequest& navigation) {
    navigations.push_back(navigation.uri);
    return false;
  };
  auto view = create(std::move(req));
  ASSERT_TRUE(view);
  const auto& handlers = scripted(*view).config().handlers;
  auto& window = static_cast<ScriptedWindow&>(*window_);

  handlers.full_screen_changed(true);
  EXPECT_TRUE(window.is_full_screen());
  handlers.full_screen_changed(false);
  EXPECT_FALSE(window.is_full_screen());

  handlers.close_requested();
  EXPECT_EQ(destroy_requests, 1);
  // The handler passes the wish to close to the owner and leaves the window standing; destroying
  // it is the callback's business.
  EXPECT_THAT(platform_.calls, Not(Contains("window destroyed")));

  auto decision =
      handlers.download_starting({"https://myvibrel.com/f.pdf", "/home/u/Downloads/f.pdf"});
  // With no download callback in the request, the download is allowed and keeps the path the
  // engine proposed.
  EXPECT_TRUE(decision.allow);
  EXPECT_EQ(decision.path, "/home/u/Downloads/f.pdf");

  // Drags go through the event queue, never straight from the engine's callback.
  handlers.drag(platform::DragEvent{});
  handlers.drag({.kind = platform::DragKind::Dropped, .paths = {"/tmp/a.txt"}});
  EXPECT_TRUE(drags.empty());
  // Runs the queued events. The two drags arrive in the order they were raised, the first with the
  // default kind, Entered.
  platform_.drain();
  EXPECT_THAT(drags, ElementsAre(platform::DragKind::Entered, platform::DragKind::Dropped));

  // The policy's false comes back as the handler's answer, and the address reaches it unchanged.
  EXPECT_FALSE(handlers.navigation_starting({.uri = "https://example.com/"}));
  EXPECT_THAT(navigations, ElementsAre("https://example.com/"));
}

}  // namespace
}  // namespace vibrel
