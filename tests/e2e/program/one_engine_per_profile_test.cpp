// One engine per profile across launches. A launch while the program runs for
// this user hands over to the running one, which brings its window to the
// front and opens nothing more; without a session bus to reach it, a launch on
// a held profile says so and leaves the profile alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "service_stand_in.h"
#include "stand_in_program.h"
#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

// A load that counted n asks for kCountPath + "/" + n.
constexpr std::string_view kCountPath = "/dashboard/count";
constexpr int kMostCounted = 8;

std::string count_path(int n) { return std::string(kCountPath) + "/" + std::to_string(n); }

// Every load adds one to a counter the page keeps in localStorage, reports it,
// and reloads once, 4 s later.
constexpr char kCountingDashboard[] = R"(<!doctype html><title>Vibrel test dashboard</title>
<script>
const n = Number(localStorage.getItem('n') || 0) + 1;
localStorage.setItem('n', String(n));
fetch('/dashboard/count/' + n);
if (!sessionStorage.getItem('reloaded')) {
  sessionStorage.setItem('reloaded', '1');
  setTimeout(() => location.reload(), 4000);
}
</script>)";

// A session bus of the test's own, the way a desktop session has one.
class SessionBus {
 public:
  SessionBus() {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork the bus");
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The address is printed once the bus listens.
    char buffer[512];
    ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
    ::close(out[0]);
    if (n <= 0) throw std::runtime_error("dbus-daemon printed no address");
    address_.assign(buffer, static_cast<std::size_t>(n));
    address_.erase(address_.find_last_not_of("\n") + 1);
  }
  ~SessionBus() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// The programs the test starts inherit this bus address.
class BusAddress {
 public:
  explicit BusAddress(const std::string& address) {
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old_ = old;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~BusAddress() {
    if (old_) {
      ::setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
    } else {
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
  }

 private:
  std::optional<std::string> old_;
};

// How many loads counted each value, from 1 up.
std::vector<int> counted(const ServiceStandIn& service) {
  std::vector<int> loads;
  for (int n = 1; n <= kMostCounted; ++n) loads.push_back(service.hits(count_path(n)));
  while (!loads.empty() && loads.back() == 0) loads.pop_back();
  return loads;
}

// Waits until `loads` loads have counted.
bool wait_for_loads(const ServiceStandIn& service, int loads, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto seen = counted(service);
    int total = 0;
    for (int hits : seen) total += hits;
    if (total >= loads) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(200ms);
  }
}

// What a program started meanwhile writes to standard error goes to a file.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(std::filesystem::path file) : file_(std::move(file)) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~CapturedStandardError() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::string text() const {
    std::ifstream in(file_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  std::filesystem::path file_;
  int saved_ = -1;
};

class OneEnginePerProfile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.connected());
    home_ = std::filesystem::temp_directory_path() /
            ("vibrel-one-engine-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home_);
    service_.serve_html(std::string(kDashboardPath), kCountingDashboard);
    for (int n = 1; n <= kMostCounted; ++n)
      service_.serve(count_path(n), {.status = 204, .headers = {}, .body = {}});
  }
  // The engine's processes end just after the program and may still write
  // to the profile as they go: what they leave behind is left.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  // Closes every window of `program` as the close box would.
  void close_all_windows(StandInProgram& program) {
    while (auto window = session_.find_window("Vibrel", program.pid(), 5s)) {
      session_.close(*window);
      std::this_thread::sleep_for(500ms);
      if (program.wait_exit(0ms)) return;
    }
  }

  XSession session_;
  ServiceStandIn service_;
  std::filesystem::path home_;
};

TEST_F(OneEnginePerProfile, OverlappingLaunchesShareOneStorageAndTheNextLaunchSeesEveryWrite) {
  SessionBus bus;
  BusAddress address(bus.address());

  ASSERT_TRUE(session_.ensure_window_manager());
  StandInProgram first(service_, home_);
  ASSERT_TRUE(wait_for_loads(service_, 1, 120s)) << "the first launch never loaded";
  auto window = session_.find_window("Vibrel", first.pid(), 30s);
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(session_.wait_until_managed(*window, 10s));
  session_.minimise(*window);
  for (auto end = std::chrono::steady_clock::now() + 10s;
       session_.is_viewable(*window) && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(session_.is_viewable(*window)) << "the window manager did not minimise the window";

  // Ten more launches: each hands over and ends, the window comes back to the
  // front, and nothing else opens.
  for (int i = 0; i < 10; ++i) {
    StandInProgram again(service_, home_);
    auto handed_over = again.wait_exit(60s);
    ASSERT_TRUE(handed_over.has_value()) << "a later launch kept running";
    EXPECT_EQ(*handed_over, 0);
  }
  for (auto end = std::chrono::steady_clock::now() + 10s;
       (!session_.is_viewable(*window) || session_.active_window() != window) &&
       std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(session_.is_viewable(*window));
  EXPECT_EQ(session_.active_window(), window);
  // The one window, loaded and reloaded once.
  ASSERT_TRUE(wait_for_loads(service_, 2, 120s));
  std::this_thread::sleep_for(6s);
  EXPECT_EQ(counted(service_), (std::vector<int>{1, 1}));
  EXPECT_EQ(session_.window_titles(first.pid()).size(), 1u);

  close_all_windows(first);
  auto ended = first.wait_exit(30s);
  ASSERT_TRUE(ended.has_value()) << "the program kept running after its last window closed";
  EXPECT_EQ(*ended, 0);

  StandInProgram next(service_, home_);
  ASSERT_TRUE(wait_for_loads(service_, 3, 120s));
  EXPECT_EQ(counted(service_), (std::vector<int>{1, 1, 1}));
}

TEST_F(OneEnginePerProfile, WithoutASessionBusASecondLaunchSaysSoAndLeavesTheProfileAlone) {
  BusAddress no_bus("unix:path=/nonexistent/vibrel-test-bus");

  StandInProgram first(service_, home_);
  ASSERT_TRUE(wait_for_loads(service_, 1, 120s)) << "the first launch never loaded";

  CapturedStandardError error(home_.parent_path() /
                              ("vibrel-second-launch-" + std::to_string(::getpid())));
  StandInProgram second(service_, home_);
  error.restore();
  auto refused = second.wait_exit(60s);
  ASSERT_TRUE(refused.has_value()) << "the second launch kept running";
  EXPECT_EQ(*refused, 1);
  const std::string message = error.text();
  EXPECT_NE(message.find("Vibrel is already running for this user"), std::string::npos) << message;
  EXPECT_NE(message.find((home_ / "data" / "com.myvibrel.app").string()), std::string::npos)
      << message;
  EXPECT_FALSE(session_.find_window("Vibrel", second.pid(), 0ms).has_value());

  // The running program keeps its storage: its reload counts on, and so does
  // the launch after it.
  EXPECT_FALSE(first.wait_exit(0ms).has_value()) << "the running program ended";
  ASSERT_TRUE(wait_for_loads(service_, 2, 120s));
  close_all_windows(first);
  auto ended = first.wait_exit(30s);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(*ended, 0);
  StandInProgram next(service_, home_);
  ASSERT_TRUE(wait_for_loads(service_, 3, 120s));
  EXPECT_EQ(counted(service_), (std::vector<int>{1, 1, 1}));
}

}  // namespace
}  // namespace vibrel::test
