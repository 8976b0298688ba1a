// A page's window.print() in the real program. A print loop cannot hold the
// window: a framed site of another origin opens no print dialog at all, the
// page itself only in answer to a user action and no more after its dialogs
// were cancelled twice in a row, so F5 works again; and the close box closes
// the window even while the print dialog runs.

#include <gtest/gtest.h>

#include <string>

#include "service_stand_in.h"
#include "stand_in_program.h"
#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

// Asks to print 20 times over, reporting each return, from a key press (the
// user's action) or at once.
constexpr char kPrintLoop[] = R"(
const loop = () => {
  fetch("/printing");
  for (let i = 1; i <= 20; ++i) {
    window.print();
    fetch("/print-returned/" + i);
  }
  fetch("/loop-done");
};)";

std::string dashboard(const std::string& script, const std::string& frame_path = "/widget") {
  return "<!doctype html><title>Vibrel test dashboard</title><iframe src=\"https://frame.test" +
         frame_path + "\"></iframe><script>" + script + "\nfetch(\"/ready\");</script>";
}

std::string requested_paths(const ServiceStandIn& service) {
  std::string paths;
  for (const auto& request : service.requests()) paths += request.host + request.path + " ";
  return paths;
}

class PagePrintProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.connected()) << "cannot open the X display";
    service_.serve_html("/widget", "<p>widget</p>");
  }

  // Starts the program and returns its main window once the dashboard is ready.
  std::optional<::Window> start(const std::string& dashboard_html) {
    service_.serve_html(std::string(kDashboardPath), dashboard_html);
    program_.emplace(service_);
    if (!service_.wait_for_hits("/ready", 1, 120s)) return std::nullopt;
    return session_.find_window("Vibrel", program_->pid(), 30s);
  }

  // Presses `key` in `window` until `path` is requested (a key that arrives
  // while the window takes the focus is lost).
  bool press_until(::Window window, const char* key, const std::string& path) {
    int wanted = service_.hits(path) + 1;
    auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
      session_.press_key(window, key);
      if (service_.wait_for_hits(path, wanted, 3s)) return true;
    }
    return false;
  }

  // A print dialog other than `last` (which may not be gone yet).
  std::optional<::Window> new_print_dialog(::Window last, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      auto dialog = session_.find_window("Print", program_->pid(), 200ms);
      if (dialog && *dialog != last) return dialog;
    }
    return std::nullopt;
  }

  XSession session_;
  ServiceStandIn service_;
  std::optional<StandInProgram> program_;
};

TEST_F(PagePrintProgram, AFramedSitesPrintLoopOpensNoDialog) {
  service_.serve_html("/print-loop", std::string("<script>") + kPrintLoop + "\nloop();</script>");
  auto window = start(dashboard("", "/print-loop"));
  ASSERT_TRUE(window);
  ASSERT_TRUE(service_.wait_for_hits("/loop-done", 1, 60s)) << requested_paths(service_);
  EXPECT_TRUE(service_.wait_for_hits("/print-returned/20", 1, 10s));
  EXPECT_EQ(session_.window_titles(program_->pid()), std::vector<std::string>{"Vibrel"});
}

TEST_F(PagePrintProgram, ThePagesPrintLoopEndsAfterTwoCancelsAndF5WorksAgain) {
  // Without a user action the page's own loop opens nothing either.
  auto window =
      start(dashboard(std::string(kPrintLoop) + "\nloop();\naddEventListener(\"keydown\", loop);"));
  ASSERT_TRUE(window);
  ASSERT_TRUE(service_.wait_for_hits("/loop-done", 1, 60s)) << requested_paths(service_);
  EXPECT_EQ(session_.window_titles(program_->pid()), std::vector<std::string>{"Vibrel"});

  // The user presses a key three times, and the page runs its loop each
  // time: the engine asks for each print after the page's call has returned,
  // one request after the other. Two dialogs at most, each cancelled.
  int dialogs = 0;
  ::Window last = 0;
  for (int action = 1; action <= 3; ++action) {
    SCOPED_TRACE(action);
    ASSERT_TRUE(press_until(*window, "p", "/printing"));
    ASSERT_TRUE(service_.wait_for_hits("/loop-done", action + 1, 30s));
    while (auto dialog = new_print_dialog(last, dialogs ? 5s : 30s)) {
      ASSERT_LE(++dialogs, 2) << "the print loop goes on";
      session_.press_key(*dialog, "Escape");
      last = *dialog;
    }
  }
  EXPECT_GE(dialogs, 1);

  int dashboards = service_.hits(kDashboardPath);
  session_.press_key(*window, "F5");
  EXPECT_TRUE(service_.wait_for_hits(kDashboardPath, dashboards + 1, 30s)) << "F5 did nothing";
}

TEST_F(PagePrintProgram, TheCloseBoxClosesTheWindowWhileThePrintDialogRuns) {
  auto window =
      start(dashboard("addEventListener(\"keydown\", () => { fetch(\"/printing\"); "
                      "window.print(); });"));
  ASSERT_TRUE(window);
  ASSERT_TRUE(press_until(*window, "p", "/printing"));
  ASSERT_TRUE(session_.find_window("Print", program_->pid(), 30s))
      << "no print dialog" << requested_paths(service_);
  session_.close(*window);
  EXPECT_TRUE(program_->wait_exit(30s).has_value()) << "the window stayed";
}

}  // namespace
}  // namespace vibrel::test
