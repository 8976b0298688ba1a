// The browser's keys in the real program, pressed on the real keyboard of the
// X server: F5 and Ctrl+R ask the service for the dashboard again, F5 brings
// it back after the web process is killed, and Ctrl+P opens the print dialog.

#include <gtest/gtest.h>

#include <thread>

#include "service_stand_in.h"
#include "stand_in_program.h"
#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

class BrowserKeysProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.connected()) << "cannot open the X display";
    ASSERT_TRUE(service_.wait_for_hits(kDashboardShownPath, 1, 120s)) << "no dashboard at first";
    auto window = session_.find_window("Vibrel", program_.pid(), 30s);
    ASSERT_TRUE(window.has_value());
    window_ = *window;
  }

  // Presses `key` until the dashboard has been asked for once more than now.
  // A key that arrives while the window is still taking the focus is lost,
  // so it is pressed again after a while without a request.
  bool dashboard_requested_after(const char* key) {
    int wanted = service_.hits(kDashboardPath) + 1;
    auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
      session_.press_key(window_, key);
      if (service_.wait_for_hits(kDashboardPath, wanted, 5s)) return true;
    }
    return false;
  }

  XSession session_;
  ServiceStandIn service_;
  StandInProgram program_{service_};
  ::Window window_{};
};

TEST_F(BrowserKeysProgram, ReloadKeysAskForTheDashboardAgain) {
  for (const char* key : {"F5", "ctrl+r"}) {
    SCOPED_TRACE(key);
    int shown = service_.hits(kDashboardShownPath);
    EXPECT_TRUE(dashboard_requested_after(key));
    EXPECT_TRUE(service_.wait_for_hits(kDashboardShownPath, shown + 1, 60s));
  }
}

TEST_F(BrowserKeysProgram, F5BringsTheDashboardBackAfterTheWebProcessIsKilled) {
  int shown = service_.hits(kDashboardShownPath);
  ASSERT_TRUE(program_.kill_web_processes(10s));
  // The page of the program that stands in for the dead one needs a process
  // of its own before it takes keys.
  auto end = std::chrono::steady_clock::now() + 60s;
  while (program_.web_processes().empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(dashboard_requested_after("F5"));
  EXPECT_TRUE(service_.wait_for_hits(kDashboardShownPath, shown + 1, 60s))
      << "the dashboard did not show again";
}

TEST_F(BrowserKeysProgram, ControlPOpensThePrintDialog) {
  std::optional<::Window> dialog;
  auto end = std::chrono::steady_clock::now() + 60s;
  while (!dialog && std::chrono::steady_clock::now() < end) {
    session_.press_key(window_, "ctrl+p");
    dialog = session_.find_window("Print", program_.pid(), 5s);
  }
  ASSERT_TRUE(dialog.has_value()) << "no window titled Print";
  session_.close(*dialog);
  EXPECT_FALSE(program_.wait_exit(0ms).has_value()) << "the program ended";
}

}  // namespace
}  // namespace vibrel::test
