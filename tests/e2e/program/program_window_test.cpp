// The real program, used as a person would: its window is found by title,
// measured, resized below its minimum and closed with the close box.

#include <gtest/gtest.h>

#include <filesystem>

#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

class ProgramWindow : public testing::TestWithParam<std::vector<std::string>> {
 protected:
  void SetUp() override {
    if (!session_.connected()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(session_.ensure_window_manager()) << "no window manager could be started";
    home_ = std::filesystem::temp_directory_path() /
            ("vibrel-program-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  XSession session_;
  std::filesystem::path home_;
};

TEST_P(ProgramWindow, OpensAtItsSizeKeepsItsMinimumAndExitsWithZeroWhenClosed) {
  pid_t program = spawn_program(VIBREL_EXECUTABLE, GetParam(), home_.string());
  ASSERT_GT(program, 0);

  auto window = session_.find_window("Vibrel", 30s);
  ASSERT_TRUE(window.has_value()) << "no window titled Vibrel";
  ClientSize opened = session_.wait_for_size(
      *window, [](ClientSize s) { return s.width == 1280 && s.height == 820; }, 5s);
  EXPECT_EQ(opened.width, 1280);
  EXPECT_EQ(opened.height, 820);

  session_.request_size(*window, 500, 400);
  ClientSize shrunk = session_.wait_for_size(
      *window, [](ClientSize s) { return s.width != 1280 || s.height != 820; }, 3s);
  EXPECT_EQ(shrunk.width, 900);
  EXPECT_EQ(shrunk.height, 600);

  // Each dimension is limited on its own.
  session_.request_size(*window, 1000, 400);
  ClientSize wide = session_.wait_for_size(
      *window, [](ClientSize s) { return s.width == 1000; }, 3s);
  EXPECT_EQ(wide.width, 1000);
  EXPECT_EQ(wide.height, 600);

  session_.close(*window);
  auto status = wait_exit_status(program, 20s);
  ASSERT_TRUE(status.has_value()) << "the program kept running after its window closed";
  EXPECT_EQ(*status, 0);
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
