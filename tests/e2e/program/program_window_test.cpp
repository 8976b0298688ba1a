// The real program, used as a person would: its window is found by title,
// matched to its launcher, measured, resized below its minimum and closed with
// the close box. VIBREL_PROGRAM and VIBREL_DESKTOP_ENTRY name an installed
// program and its desktop entry instead of the build tree's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

std::string from_environment(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value && *value ? value : fallback;
}

// The window class the desktop entry promises, so that the desktop shows the
// window under its launcher.
std::string startup_wm_class(const std::string& desktop_entry) {
  std::ifstream in(desktop_entry);
  const std::string key = "StartupWMClass=";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  }
  return {};
}

class ProgramWindow : public testing::TestWithParam<std::vector<std::string>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.connected())
        << "cannot open the X display \"" << (getenv("DISPLAY") ? getenv("DISPLAY") : "") << "\"";
    ASSERT_TRUE(session_.ensure_window_manager()) << "no window manager could be started";
    home_ = std::filesystem::temp_directory_path() /
            ("vibrel-program-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_);
  }
  // The engine's processes end just after the program and may still write
  // to the profile as they go: what they leave behind is left.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  XSession session_;
  std::filesystem::path home_;
};

TEST_P(ProgramWindow, OpensAtItsSizeKeepsItsMinimumAndExitsWithZeroWhenClosed) {
  pid_t program = spawn_program(from_environment("VIBREL_PROGRAM", VIBREL_EXECUTABLE), GetParam(),
                                home_.string());
  ASSERT_GT(program, 0);
  // Whatever happens below, no program is left running after the test.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0) wait_exit_status(pid, 0ms);
    }
  } reaper{program};

  auto window = session_.find_window("Vibrel", program, 30s);
  ASSERT_TRUE(window.has_value()) << "no window titled Vibrel";
  const auto desktop_entry = from_environment("VIBREL_DESKTOP_ENTRY", VIBREL_DESKTOP_ENTRY);
  const auto launcher_class = startup_wm_class(desktop_entry);
  EXPECT_FALSE(launcher_class.empty()) << "no StartupWMClass in " << desktop_entry;
  EXPECT_EQ(session_.class_of(*window).instance, launcher_class);
  ASSERT_TRUE(session_.wait_until_managed(*window, 10s))
      << "the window manager never took the window";
  ClientSize opened = session_.wait_for_size(
      *window, [](ClientSize s) { return s.width == 1280 && s.height == 820; }, 5s);
  EXPECT_EQ(opened.width, 1280);
  EXPECT_EQ(opened.height, 820);

  // The window manager answers a resize request with the size hints applied;
  // intermediate sizes may show on the way.
  session_.request_size(*window, 500, 400);
  ClientSize shrunk = session_.wait_for_size(
      *window, [](ClientSize s) { return s.width <= 900 && s.height <= 600; }, 5s);
  EXPECT_EQ(shrunk.width, 900);
  EXPECT_EQ(shrunk.height, 600);

  // Each dimension is limited on its own.
  session_.request_size(*window, 1000, 400);
  ClientSize wide = session_.wait_for_size(
      *window, [](ClientSize s) { return s.width == 1000; }, 5s);
  EXPECT_EQ(wide.width, 1000);
  EXPECT_EQ(wide.height, 600);

  session_.close(*window);
  auto status = wait_exit_status(program, 20s);
  reaper.pid = -1;  // reaped either way
  ASSERT_TRUE(status.has_value()) << "the program kept running after its window closed";
  EXPECT_EQ(*status, 0);
}

// The size and place the user left the window at are those it reopens at, in
// the same profile; the first run's size is the fixed one.
TEST_F(ProgramWindow, ReopensAtTheSizeAndPlaceItWasLeftAt) {
  const std::string program = from_environment("VIBREL_PROGRAM", VIBREL_EXECUTABLE);
  auto run = [&](auto use) {
    pid_t pid = spawn_program(program, {}, home_.string());
    ASSERT_GT(pid, 0);
    struct Reaper {
      pid_t pid;
      ~Reaper() {
        if (pid > 0) wait_exit_status(pid, 0ms);
      }
    } reaper{pid};
    auto window = session_.find_window("Vibrel", pid, 30s);
    ASSERT_TRUE(window.has_value()) << "no window titled Vibrel";
    ASSERT_TRUE(session_.wait_until_managed(*window, 10s));
    use(*window);
    session_.close(*window);
    auto status = wait_exit_status(pid, 20s);
    reaper.pid = -1;
    ASSERT_TRUE(status.has_value()) << "the program kept running after its window closed";
    EXPECT_EQ(*status, 0);
  };

  ClientOrigin left_at;
  run([&](::Window window) {
    ClientSize first = session_.wait_for_size(
        window, [](ClientSize s) { return s.width == 1280 && s.height == 820; }, 5s);
    EXPECT_EQ(first.width, 1280);
    EXPECT_EQ(first.height, 820);
    session_.request_size(window, 1000, 700);
    ClientSize resized = session_.wait_for_size(
        window, [](ClientSize s) { return s.width == 1000 && s.height == 700; }, 5s);
    EXPECT_EQ(resized.width, 1000);
    EXPECT_EQ(resized.height, 700);
    ClientOrigin before = session_.client_origin(window);
    session_.request_move(window, before.x + 150, before.y + 100);
    auto end = std::chrono::steady_clock::now() + 5s;
    while (session_.client_origin(window) == before && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
    }
    left_at = session_.client_origin(window);
    ASSERT_NE(left_at, before) << "the window manager did not move the window";
    // The window writes a moment after it stops moving; closing writes too.
    std::this_thread::sleep_for(1s);
  });
  ASSERT_TRUE(std::filesystem::exists(home_ / "data/com.myvibrel.app/window-placement.json"));

  run([&](::Window window) {
    ClientSize reopened = session_.wait_for_size(
        window, [](ClientSize s) { return s.width == 1000 && s.height == 700; }, 5s);
    EXPECT_EQ(reopened.width, 1000);
    EXPECT_EQ(reopened.height, 700);
    EXPECT_EQ(session_.client_origin(window), left_at);
  });
}

INSTANTIATE_TEST_SUITE_P(, ProgramWindow,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"--help", "-x", "file.txt",
                                                                  "https://evil.example/"}),
                         [](const auto& info) {
                           return info.param.empty() ? std::string("NoArguments")
                                                     : std::string("ArbitraryArguments");
                         });

}  // namespace
}  // namespace vibrel::test
