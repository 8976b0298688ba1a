// The real program when its page cannot be shown: after its web process is
// killed, the page of the program that takes its place brings the dashboard
// back (login kept) with its Reload button; started while the service is
// down, the dashboard appears by itself once the service is up.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "service_stand_in.h"
#include "stand_in_program.h"
#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

class PageRecoveryProgram : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.connected()) << "cannot open the X display"; }

  // Presses `key` in the program's window until `path` has been requested
  // `count` times: a key pressed before the page is up is lost.
  bool press_until_requested(StandInProgram& program, ServiceStandIn& service, const char* key,
                             std::string_view path, int count) {
    auto window = session_.find_window("Vibrel", program.pid(), 30s);
    if (!window) return false;
    auto end = std::chrono::steady_clock::now() + 90s;
    while (std::chrono::steady_clock::now() < end) {
      session_.press_key(*window, key);
      if (service.wait_for_hits(path, count, 3s)) return true;
    }
    return false;
  }

  XSession session_;
};

TEST_F(PageRecoveryProgram, AfterTheWebProcessIsKilledReloadBringsTheDashboardBackSignedIn) {
  ServiceStandIn service;
  StandInProgram program(service);
  ASSERT_TRUE(service.wait_for_hits(kDashboardShownPath, 1, 120s)) << "no dashboard at first";
  auto before = program.web_processes();

  ASSERT_TRUE(program.kill_web_processes(10s));
  // The page of the program needs a web process of its own.
  auto end = std::chrono::steady_clock::now() + 60s;
  auto replaced = [&] {
    auto now = program.web_processes();
    return !now.empty() && std::none_of(now.begin(), now.end(), [&](pid_t pid) {
      return std::find(before.begin(), before.end(), pid) != before.end();
    });
  };
  while (!replaced() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(replaced()) << "no new web process after the crash";
  // Nothing is loaded again unasked.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(service.hits(kDashboardPath), 1);

  // The Reload button has the focus: Enter takes it.
  ASSERT_TRUE(press_until_requested(program, service, "Return", kDashboardPath, 2))
      << "Reload did not ask for the dashboard again";
  ASSERT_TRUE(service.wait_for_hits(kDashboardShownPath, 2, 60s)) << "the dashboard did not show";
  auto requests = service.requests();
  auto reload = std::find_if(requests.rbegin(), requests.rend(),
                             [](const StandInRequest& r) { return r.path == kDashboardPath; });
  ASSERT_NE(reload, requests.rend());
  EXPECT_EQ(reload->cookie, kLoginCookie) << "the login was not kept";
  EXPECT_FALSE(program.wait_exit(0ms).has_value()) << "the program ended";
}

TEST_F(PageRecoveryProgram, APageThatStopsRespondingMakesWayForTheStoppedPage) {
  ServiceStandIn service;
  StandInResponse dashboard;
  dashboard.headers = {{"Cache-Control", "no-store"}};
  dashboard.body = ServiceStandIn::default_dashboard();
  // The first dashboard loops for ever once it has shown.
  service.serve_html(std::string(kDashboardPath),
                     "<title>hangs</title><script>addEventListener('load', () => {"
                     " fetch('/hanging'); setTimeout(() => { for (;;) {} }, 200); });</script>");
  StandInProgram program(service);
  ASSERT_TRUE(service.wait_for_hits("/hanging", 1, 120s)) << "the first page never ran";
  service.serve(std::string(kDashboardPath), dashboard);
  auto before = program.web_processes();
  auto window = session_.find_window("Vibrel", program.pid(), 30s);
  ASSERT_TRUE(window.has_value());

  // The engine notices a process that does not answer when it has something to
  // tell it, such as a key.
  auto end = std::chrono::steady_clock::now() + 90s;
  auto replaced = [&] {
    auto now = program.web_processes();
    return !now.empty() && std::none_of(now.begin(), now.end(), [&](pid_t pid) {
      return std::find(before.begin(), before.end(), pid) != before.end();
    });
  };
  while (!replaced() && std::chrono::steady_clock::now() < end) {
    session_.press_key(*window, "space");
    std::this_thread::sleep_for(1s);
  }
  ASSERT_TRUE(replaced()) << "the hanging page's process was never ended";
  ASSERT_TRUE(press_until_requested(program, service, "Return", kDashboardPath, 2))
      << "Reload did not ask for the dashboard again";
  EXPECT_TRUE(service.wait_for_hits(kDashboardShownPath, 1, 60s)) << "the dashboard did not show";
}

TEST_F(PageRecoveryProgram, StartedWhileTheServiceIsDownTheDashboardAppearsOnceItIsUp) {
  ServiceStandIn service(Listening::Later);
  StandInProgram program(service);
  ASSERT_TRUE(session_.find_window("Vibrel", program.pid(), 60s).has_value());
  // Long enough for the first attempt to fail and a retry or two.
  std::this_thread::sleep_for(8s);
  EXPECT_EQ(service.hits(kDashboardPath), 0);

  service.start();
  EXPECT_TRUE(service.wait_for_hits(kDashboardShownPath, 1, 120s))
      << "the dashboard never appeared after the service came up";
  EXPECT_FALSE(program.wait_exit(0ms).has_value()) << "the program ended";
}

}  // namespace
}  // namespace vibrel::test
