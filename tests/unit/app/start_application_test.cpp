// Start-up on the scripted backend: the order of the steps, and every way it
// can end in a fatal stop. Each run happens in a child process because
// start_application never returns.

#include "start_application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/output_matches.h"
#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

using platform::Error;
using platform::Script;
using platform::ScriptedPlatform;
using platform::ScriptedWindow;

// The profile folder below the scripted per-user data folder, joined as the
// system joins paths.
const std::string kProfileFolder = regex_escaped(
    (std::filesystem::path("/tmp/scripted-localappdata") / "com.myvibrel.app").string());

// The user closes the main window as soon as it has its web view; the calls
// made up to then go to standard error, so the parent can read them.
void close_when_shown(Script& script) {
  script.on_web_view_created = [](ScriptedPlatform& platform, ScriptedWindow& window) {
    for (const auto& call : platform.calls) std::cerr << "call: " << call << "\n";
    window.user_close();
  };
}

TEST(StartApplication, RunsTheStepsInOrderAndExitsWithZeroWhenTheWindowCloses) {
  Script script;
  close_when_shown(script);
  ScriptedPlatform platform(std::move(script));
  // The record is built (and the icon read) on the 8 MiB start-up thread, before
  // the event loop exists; the window comes only after the loop is running, and
  // after the engine context, whose processes take the longest to start.
  EXPECT_EXIT(start_application(platform), testing::ExitedWithCode(0),
              output_matches("call: start_thread vibrel-generated-config 8388608\n"
                             "call: icon_metrics on vibrel-generated-config\n"
                             "call: load_application_icon 32x32\n"
                             "call: create_event_loop\n"
                             "(.|\n)*"
                             "call: run\n"
                             "(.|\n)*"
                             "call: create_engine_context " +
                             kProfileFolder +
                             "\n"
                             "call: desktop_theme\n"
                             "call: create_window \"Vibrel\" 1280x820 min 900x600\n"
                             "(.|\n)*"
                             "call: create_web_view main https://myvibrel.com/dashboard\n"
                             "call: load_uri https://myvibrel.com/dashboard\n$"));
}

TEST(StartApplication, ExitsWithZeroAfterTheLastWindowClosesWithoutMakingAnother) {
  Script script;
  script.on_web_view_created = [](ScriptedPlatform& platform, ScriptedWindow& window) {
    window.user_close();
    std::cerr << "windows left: " << platform.windows.size() << "\n";
    for (const auto& call : platform.calls) std::cerr << "call: " << call << "\n";
  };
  ScriptedPlatform platform(std::move(script));
  EXPECT_EXIT(start_application(platform), testing::ExitedWithCode(0),
              output_matches("windows left: 0\n(.|\n)*call: window destroyed\ncall: quit 0\n$"));
}

TEST(StartApplication, ALaunchHandedOverToTheRunningOneEndsWithZeroAndNoWindow) {
  Script script;
  script.instance_role = platform::InstanceRole::HandedOver;
  // Any attempt at a window would end in a fatal stop instead.
  script.fail_window = Error{"a window was made"};
  ScriptedPlatform platform(std::move(script));
  EXPECT_EXIT(start_application(platform), testing::ExitedWithCode(0), output_matches("^$"));
}

TEST(StartApplication, AProfileHeldByAnUnreachableVibrelEndsWithOneAndSaysSo) {
  Script script;
  script.fail_lock_folder =
      platform::FolderLockError{platform::FolderLockFailure::InUse, "vibrel.lock: busy"};
  script.fail_window = Error{"a window was made"};
  ScriptedPlatform platform(std::move(script));
  EXPECT_EXIT(
      start_application(platform), testing::ExitedWithCode(1),
      output_matches(
          std::string("^Vibrel is already running for this user, and this launch cannot reach it "
                      "to open a window there \\(no shared session bus\\)\\. Its profile is in "
                      "use: ") +
          kProfileFolder +
          "\n"
          "Close the running Vibrel and start it again\\.\n$"));
}

// A later launch of the program brings the running window to the front and
// opens nothing more; closing that window ends the run with 0.
TEST(StartApplication, LaterLaunchesBringTheWindowForwardAndOpenNothing) {
  Script script;
  script.on_web_view_created = [](ScriptedPlatform& platform, ScriptedWindow& window) {
    platform.another_launch();
    platform.another_launch();
    platform.post([&platform, &window] {
      for (const auto& call : platform.calls) std::cerr << "call: " << call << "\n";
      std::cerr << "windows: " << platform.windows.size() << "\n";
      window.user_close();
    });
  };
  ScriptedPlatform platform(std::move(script));
  EXPECT_EXIT(start_application(platform), testing::ExitedWithCode(0),
              output_matches("call: create_web_view main https://myvibrel.com/dashboard\n"
                             "(.|\n)*"
                             "call: window present\n"
                             "(.|\n)*"
                             "call: window present\n"
                             "windows: 1\n$"));
}

// The main window's answer to requests for a new window, as the engine
// reports them: a link the user clicked is judged as a plain click on it would
// be (the service's page loads in the window, another site goes to the
// desktop), and a request the user did not make opens nothing.
TEST(StartApplication, TheMainWindowTakesANewWindowLinkTheUserClickedAsAPlainClick) {
  Script script;
  script.on_web_view_created = [](ScriptedPlatform& platform, ScriptedWindow& window) {
    const auto& asked = window.web_view()->config().handlers.new_window_requested;
    platform.calls.clear();
    using platform::UserGesture;
    window.web_view()->config().handlers.user_acted();
    std::cerr << "service: " << asked({"https://myvibrel.com/settings", UserGesture::Yes}) << "\n"
              << "elsewhere: " << asked({"HTTPS://Example.COM/a", UserGesture::Yes}) << "\n"
              << "unasked: " << asked({"https://example.com/b", UserGesture::No}) << "\n"
              << "file: " << asked({"file:///etc/passwd", UserGesture::Yes}) << "\n";
    for (const auto& call : platform.calls) std::cerr << "call: " << call << "\n";
    window.user_close();
  };
  ScriptedPlatform platform(std::move(script));
  EXPECT_EXIT(start_application(platform), testing::ExitedWithCode(0),
              output_matches("service: 1\n"
                             "elsewhere: 0\n"
                             "unasked: 0\n"
                             "file: 0\n"
                             "call: probe_path https://example.com/a\n"
                             "call: shell_execute https://example.com/a\n$"));
}

struct FatalCase {
  const char* name;
  void (*arrange)(Script&);
  const char* message;  // a regular expression
};

const FatalCase kFatalCases[] = {
    {"ThreadRefused",
     [](Script& s) {
       s.refuse_thread = Error{"pthread_create: Resource temporarily unavailable (os error 11)"};
     },
     "thread 'main' stopped at .*\nunable to create thread with 8MiB stack: pthread_create: "
     "Resource temporarily unavailable \\(os error 11\\)\n"},
    {"EventLoopFails", [](Script& s) { s.fail_event_loop = Error{"no display"}; },
     "thread 'main' stopped at .*\nerror while running Vibrel: no display\n"},
    {"HandOverFails",
     [](Script& s) { s.fail_claim_instance = Error{"cannot reach the running instance"}; },
     "thread 'main' stopped at .*\nerror while running Vibrel: cannot reach the running "
     "instance\n"},
    {"WindowFails", [](Script& s) { s.fail_window = Error{"failed to create window"}; },
     "thread 'main' stopped at .*\nFailed to setup app: error encountered during setup hook: "
     "runtime error: failed to create window\n"},
    {"WebViewFails", [](Script& s) { s.fail_engine_context = Error{"engine refused"}; },
     "thread 'main' stopped at .*\nFailed to setup app: error encountered during setup hook: "
     "runtime error: .*engine refused.*\n"},
    {"RuntimeMissing", [](Script& s) { s.engine_missing = Error{"not installed"}; },
     "thread 'main' stopped at .*\nFailed to setup app: error encountered during setup hook: "
     "runtime error: .+\n"},
};

class StartApplicationFatal : public testing::TestWithParam<FatalCase> {};

TEST_P(StartApplicationFatal, StopsWithTheExactMessage) {
  Script script;
  close_when_shown(script);
  GetParam().arrange(script);
  ScriptedPlatform platform(std::move(script));
  EXPECT_DEATH(start_application(platform), output_matches(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(, StartApplicationFatal, testing::ValuesIn(kFatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The main window opens as the profile remembers it, moved onto a monitor
// there is now, and what the user does to it is what the next start reads; a
// later window takes the size but leaves the place to the window system.
TEST(StartApplicationPlacement, TheMainWindowOpensAsLeftAndKeepsWhereTheUserPutIt) {
  // One name for the test and the run it watches: on Windows that run is
  // another process, with a process id of its own.
  auto data = std::filesystem::temp_directory_path() / "vibrel-start-test-placement";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data / "com.myvibrel.app");
  // Left on a monitor since unplugged.
  std::ofstream(data / "com.myvibrel.app" / "window-placement.json")
      << R"({"version": 1, "width": 1000, "height": 700, "x": 5000, "y": 10})";
  Script script;
  script.local_app_data = data;
  script.monitors = {{0, 0, 1920, 1080, true}};
  script.on_web_view_created = [](ScriptedPlatform& platform, ScriptedWindow& window) {
    window.user_place({platform::WindowState::Normal, {1100, 750}, {{20, 30}}});
    window.user_place({platform::WindowState::Maximized, {1920, 1050}, {{0, 0}}});
    for (const auto& call : platform.calls) {
      if (call.starts_with("create_window")) std::cerr << "call: " << call << "\n";
    }
    while (!platform.windows.empty()) platform.windows.front()->user_close();
  };
  ScriptedPlatform platform(std::move(script));
  EXPECT_EXIT(start_application(platform), testing::ExitedWithCode(0),
              output_matches("^call: create_window \"Vibrel\" 1000x700 min 900x600 at 460,190\n$"));

  std::string text;
  {
    std::ifstream written(data / "com.myvibrel.app" / "window-placement.json");
    text.assign(std::istreambuf_iterator<char>(written), {});
  }
  EXPECT_THAT(text, testing::HasSubstr(R"("width": 1100.0)"));
  EXPECT_THAT(text, testing::HasSubstr(R"("x": 20.0)"));
  EXPECT_THAT(text, testing::HasSubstr(R"("maximized": true)"));
  std::filesystem::remove_all(data);
}

TEST(StartApplicationDataFolder, ErrorCarriesOnlyItsOwnDescription) {
  // The per-user data folder sits below a plain file, so it cannot be created.
  auto blocker = std::filesystem::temp_directory_path() / "vibrel-start-test-blocker";
  std::ofstream(blocker) << "not a folder";
  Script script;
  close_when_shown(script);
  script.local_app_data = blocker / "sub";
  ScriptedPlatform platform(std::move(script));
  EXPECT_DEATH(
      start_application(platform),
      output_matches(
          "\nFailed to setup app: error encountered during setup hook: Not a directory\n"));
  std::filesystem::remove(blocker);
}

}  // namespace
}  // namespace vibrel
