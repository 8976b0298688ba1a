#pragma once
// The desktop's notification service (org.freedesktop.Notifications) on the
// session bus a test runs on, as a desktop session has one: every Notify call
// it gets is recorded. It serves on a thread of its own, so a test may block
// while a program talks to it, and it holds the name from the end of the
// constructor to the destructor.
//
// The test is run on a session bus of its own (dbus-run-session in the test's
// CMake entry), never on the caller's.
//
//   NotificationService service;   // on the bus of DBUS_SESSION_BUS_ADDRESS
//   ... a page shows a notification ...
//   run_until([&] { return service.find("Build finished").has_value(); });

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vibrel::test {

struct ShownNotification {
  std::string app_name;
  std::string summary;  // the title
  std::string body;
  std::uint32_t id = 0;
  std::string desktop_entry;  // the hint the desktop groups notifications by
  std::string icon;           // a file or a name in the icon theme
};

class NotificationService {
 public:
  // Throws when there is no session bus or the name is taken.
  NotificationService();
  ~NotificationService();
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  // The first notification shown with this summary so far.
  std::optional<ShownNotification> find(std::string_view summary) const;
  // The user clicks the notification: its default action is invoked. False
  // when none with this summary has been shown.
  bool click(std::string_view summary);

 private:
  struct Server;
  friend struct Server;

  void record(ShownNotification notification);

  std::unique_ptr<Server> server_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<ShownNotification> shown_;
};

}  // namespace vibrel::test
