// Downloads in the real program. Downloads are saved without a dialog, so a
// page may start one only in answer to a user action: a framed site that
// clicks 200 download links by itself saves nothing. A page the user acts in
// gets its first download at once, and when it starts several at once the
// user is asked once whether it may have the rest.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "service_stand_in.h"
#include "stand_in_program.h"
#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Clicks `count` links to /file, each with a name of the page's choosing, one
// every 100 ms (a frame's navigation started at once would replace the one
// before it), then reports.
std::string click_links(int count) {
  return "const clickAll = () => { fetch('/clicking'); let i = 0; const next = () => { "
         "if (++i > " +
         std::to_string(count) +
         ") { fetch('/clicked-all'); return; } const a = document.createElement('a'); "
         "a.href = '/file?n=' + i; a.download = 'chosen-' + i + '.txt'; "
         "document.body.append(a); a.click(); setTimeout(next, 100); }; next(); };";
}

// Clicks `count` download links at once, each in a frame of its own (a frame
// takes one navigation at a time), all within the caller's user action: the
// engine forgets an action within a second, which a chain of timers on a busy
// machine can outlast.
std::string click_links_at_once(int count) {
  return "const clickAll = () => { fetch('/clicking'); for (let i = 1; i <= " +
         std::to_string(count) +
         "; ++i) { const f = document.createElement('iframe'); document.body.append(f); "
         "const a = f.contentDocument.createElement('a'); "
         "a.href = location.origin + '/file?n=' + i; a.download = 'chosen-' + i + '.txt'; "
         "f.contentDocument.body.append(a); a.click(); } fetch('/clicked-all'); };";
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::string requested_paths(const ServiceStandIn& service) {
  std::string paths;
  for (const auto& request : service.requests()) paths += request.host + request.path + " ";
  return paths;
}

class PageDownloadsProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.connected()) << "cannot open the X display";
    StandInResponse file;
    file.content_type = "text/plain";
    file.body = "a file";
    service_.serve("/file", file);
  }

  fs::path downloads() const { return program_->home() / "Downloads"; }

  // Waits until `count` files are in the download folder (at most `wait`),
  // then a little longer for any that would follow.
  std::vector<std::string> settled_downloads(std::size_t count,
                                             std::chrono::milliseconds wait = 30s) {
    auto end = std::chrono::steady_clock::now() + wait;
    while (names_in(downloads()).size() < count && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(3s);
    return names_in(downloads());
  }

  XSession session_;
  ServiceStandIn service_;
  std::optional<StandInProgram> program_;
};

TEST_F(PageDownloadsProgram, AFramedSiteClickingDownloadLinksByItselfSavesNothing) {
  service_.serve_html("/clicker",
                      "<!doctype html><body><script>" + click_links(200) + "clickAll();</script>");
  service_.serve_html(std::string(kDashboardPath),
                      "<!doctype html><title>Vibrel test dashboard</title>"
                      "<iframe src=\"https://frame.test/clicker\"></iframe>");
  program_.emplace(service_);
  ASSERT_TRUE(service_.wait_for_hits("/clicked-all", 1, 120s)) << requested_paths(service_);
  EXPECT_EQ(settled_downloads(1, 5s), std::vector<std::string>{});
  EXPECT_EQ(session_.window_titles(program_->pid()), std::vector<std::string>{"Vibrel"});
}

TEST_F(PageDownloadsProgram, SeveralDownloadsFromOneUserActionAskOnce) {
  struct Case {
    const char* answer;
    std::size_t saved;
  } cases[] = {{"alt+a", 5}, {"alt+b", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    service_.serve_html(std::string(kDashboardPath),
                        "<!doctype html><title>Vibrel test dashboard</title><body><script>" +
                            click_links_at_once(5) +
                            "addEventListener('keydown', clickAll, {once: true}); "
                            "fetch('/ready');</script>");
    program_.emplace(service_);
    int ready = service_.hits("/ready");
    ASSERT_TRUE(service_.wait_for_hits("/ready", ready + 1, 120s));
    auto window = session_.find_window("Vibrel", program_->pid(), 30s);
    ASSERT_TRUE(window);
    int clicking = service_.hits("/clicking");
    auto end = std::chrono::steady_clock::now() + 60s;
    while (!service_.wait_for_hits("/clicking", clicking + 1, 2s) &&
           std::chrono::steady_clock::now() < end) {
      session_.press_key(*window, "d");
    }
    auto question = session_.find_window("Several downloads", program_->pid(), 30s);
    ASSERT_TRUE(question) << requested_paths(service_);
    EXPECT_EQ(settled_downloads(1).size(), 1u) << "the first download waits for nothing";
    session_.press_key(*question, c.answer);
    EXPECT_EQ(settled_downloads(c.saved).size(), c.saved);
    EXPECT_FALSE(session_.find_window("Several downloads", program_->pid(), 2s))
        << "asked more than once";
    program_.reset();
  }
}

}  // namespace
}  // namespace vibrel::test
