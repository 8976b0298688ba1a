// The real program against the service stand-in, on a desktop session bus with
// a notification service: a dashboard asking to show notifications is left
// waiting while the user is asked, instead of being refused on the spot.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "notification_service.h"
#include "service_stand_in.h"
#include "stand_in_program.h"
#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

// Asks when a key is pressed, as a page asks from a user's action (the engine
// refuses a page that asks on its own as it loads). Reports by its requests:
// that it asks, the answer when one comes, and what it knew 3 s after asking.
constexpr char kAskingDashboard[] = R"(<!doctype html><title>Vibrel test dashboard</title>
<script>
let answer = "unanswered";
addEventListener("keydown", () => {
  if (answer != "unanswered") return;
  answer = "asked";
  fetch("/asking");
  Notification.requestPermission().then(r => { answer = r; fetch("/answered/" + r); });
  setTimeout(() => fetch("/after-3s/" + (answer == "asked" ? "unanswered" : answer)), 3000);
});
fetch("/ready");
</script>)";

std::string requested_paths(const ServiceStandIn& service) {
  std::string paths;
  for (const auto& request : service.requests()) paths += request.path + " ";
  return paths;
}

TEST(SitePermissionPrompt, ANotificationRequestWaitsForTheUserInsteadOfBeingRefused) {
  XSession session;
  ASSERT_TRUE(session.connected()) << "cannot open the X display";
  NotificationService notifications;
  ServiceStandIn service;
  service.serve_html(std::string(kDashboardPath), kAskingDashboard);
  StandInProgram program(service);
  ASSERT_TRUE(service.wait_for_hits("/ready", 1, 120s)) << "the dashboard never loaded";
  auto window = session.find_window("Vibrel", program.pid(), 30s);
  ASSERT_TRUE(window.has_value());

  // A key pressed before the page has the keyboard is lost.
  auto end = std::chrono::steady_clock::now() + 60s;
  while (!service.wait_for_hits("/asking", 1, 2s) && std::chrono::steady_clock::now() < end) {
    session.press_key(*window, "n");
  }
  ASSERT_EQ(service.hits("/asking"), 1) << requested_paths(service);
  EXPECT_TRUE(service.wait_for_hits("/after-3s/unanswered", 1, 60s)) << requested_paths(service);
  EXPECT_EQ(service.hits("/answered/denied"), 0);
  EXPECT_FALSE(program.wait_exit(0ms).has_value()) << "the program ended";
}

}  // namespace
}  // namespace vibrel::test
