// The real program against the service stand-in: it shows the dashboard,
// trusting the stand-in's certificate through the system's trust store only,
// and the service's login cookie is sent again on the next request.

#include <gtest/gtest.h>

#include "service_stand_in.h"
#include "stand_in_program.h"
#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

TEST(ServiceDashboard, TheProgramShowsTheDashboardOfTheServiceInItsWindow) {
  ServiceStandIn service;
  StandInProgram program(service);

  ASSERT_TRUE(service.wait_for_hits(kDashboardShownPath, 1, 120s))
      << "the dashboard never loaded in the program";
  auto requests = service.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().host, kStandInHost);
  EXPECT_EQ(requests.front().path, kDashboardPath);
  // The page's own request carries the cookie its answer set.
  EXPECT_EQ(requests.back().cookie, kLoginCookie);

  XSession session;
  ASSERT_TRUE(session.connected());
  EXPECT_TRUE(session.find_window("Vibrel", program.pid(), 30s).has_value());
  EXPECT_FALSE(program.web_processes().empty()) << "no web process found below the program";
  EXPECT_FALSE(program.wait_exit(0ms).has_value()) << "the program ended";
}

}  // namespace
}  // namespace vibrel::test
