// New-window links in the real program, used on the real keyboard of the X
// server: the desktop's web handler (a recorder installed as the user's
// default) gets a target="_blank" link elsewhere and a Ctrl-activated link
// elsewhere once each, and a target="_blank" link to another page of the
// service loads in the window; a _blank file: link, window.open from a timer
// and a form sent to a new window open nothing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "service_stand_in.h"
#include "stand_in_program.h"
#include "x_session.h"

namespace vibrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kElsewhere[] = "https://elsewhere.example/blank";
constexpr char kElsewherePlain[] = "https://elsewhere.example/plain";

// The links take focus in turn; each Enter the page sees is reported, so that
// a key lost while the window takes the focus can be pressed again.
constexpr char kDashboard[] = R"(<!doctype html><title>Vibrel test dashboard</title>
<body style="font-size: 24px">
<a id=blank target=_blank href="https://elsewhere.example/blank">blank</a>
<a id=plain href="https://elsewhere.example/plain">plain</a>
<a id=file target=_blank href="file:///etc/hostname">file</a>
<form target=_blank action="/popup"><button id=send>send</button></form>
<a id=service target=_blank href="/next">service</a>
<script>
  const order = ['blank', 'plain', 'file', 'send', 'service'];
  let next = 0;
  document.getElementById(order[0]).focus();
  addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    fetch('/dashboard/key-' + order[next], {keepalive: true});
    setTimeout(() => { if (order[++next]) document.getElementById(order[next]).focus(); }, 0);
  });
  addEventListener('submit', () => fetch('/dashboard/sent', {keepalive: true}));
  addEventListener('load', () => requestAnimationFrame(() => fetch('/dashboard/shown')));
  setTimeout(() => {
    window.open('/popup');
    window.open('https://elsewhere.example/timer');
    fetch('/dashboard/timer-done');
  }, 200);
</script>)";

// A home whose default web handler records each address it is given, one a
// line, in `opened`.
class RecordingHome {
 public:
  RecordingHome() {
    char pattern[] = "/tmp/vibrel-new-window-home-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "data" / "applications");
    fs::create_directories(root_ / "config");
    const fs::path recorder = root_ / "record-opened";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_path().string()
                            << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);
    std::ofstream(root_ / "data" / "applications" / "vibrel-test-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
        << "Exec=" << recorder.string() << " %u\n"
        << "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(root_ / "config" / "mimeapps.list")
        << "[Default Applications]\n"
        << "x-scheme-handler/http=vibrel-test-recorder.desktop\n"
        << "x-scheme-handler/https=vibrel-test-recorder.desktop\n";
  }
  ~RecordingHome() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const fs::path& path() const { return root_; }
  fs::path opened_path() const { return root_ / "opened"; }
  std::vector<std::string> opened() const {
    std::vector<std::string> lines;
    std::ifstream in(opened_path());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  fs::path root_;
};

class NewWindowLinksProgram : public testing::Test {
 protected:
  NewWindowLinksProgram() {
    service_.serve_html(std::string(kDashboardPath), kDashboard);
    service_.serve_html("/next", "<!doctype html><title>next</title>");
    program_ = std::make_unique<StandInProgram>(service_, home_.path());
  }

  void SetUp() override {
    ASSERT_TRUE(session_.connected()) << "cannot open the X display";
    ASSERT_TRUE(service_.wait_for_hits(kDashboardShownPath, 1, 120s)) << "no dashboard";
    auto window = session_.find_window("Vibrel", program_->pid(), 30s);
    ASSERT_TRUE(window.has_value());
    window_ = *window;
  }

  // Presses `key` until the page has seen it on the link `link`.
  bool press_on(const std::string& link, const char* key) {
    const std::string seen = "/dashboard/key-" + link;
    auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
      session_.press_key(window_, key);
      if (service_.wait_for_hits(seen, 1, 5s)) return true;
    }
    return false;
  }

  // Waits until the recorder has been given `count` addresses, then a little
  // longer for any that should not come.
  std::vector<std::string> opened_after(std::size_t count) {
    auto end = std::chrono::steady_clock::now() + 30s;
    while (home_.opened().size() < count && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1s);
    return home_.opened();
  }

  RecordingHome home_;
  XSession session_;
  ServiceStandIn service_;
  std::unique_ptr<StandInProgram> program_;
  ::Window window_{};
};

TEST_F(NewWindowLinksProgram, ClickedLinksAreTakenAsPlainClicksAndNothingElseOpens) {
  ASSERT_TRUE(press_on("blank", "Return"));
  EXPECT_EQ(opened_after(1), std::vector<std::string>{kElsewhere});

  ASSERT_TRUE(press_on("plain", "ctrl+Return"));
  EXPECT_EQ(opened_after(2), (std::vector<std::string>{kElsewhere, kElsewherePlain}));

  // Nothing opens, in the window or out of it.
  ASSERT_TRUE(press_on("file", "Return"));
  ASSERT_TRUE(press_on("send", "Return"));
  ASSERT_TRUE(service_.wait_for_hits("/dashboard/sent", 1, 30s)) << "the form was not sent";
  ASSERT_TRUE(service_.wait_for_hits("/dashboard/timer-done", 1, 30s));
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(home_.opened().size(), 2u);
  EXPECT_EQ(service_.hits("/popup"), 0);

  ASSERT_TRUE(press_on("service", "Return"));
  EXPECT_TRUE(service_.wait_for_hits("/next", 1, 30s)) << "the service's page did not load";
  EXPECT_EQ(opened_after(2).size(), 2u);
  EXPECT_FALSE(program_->wait_exit(0ms).has_value()) << "the program ended";
}

}  // namespace
}  // namespace vibrel::test
