// Script dialogs in the real program. A site the dashboard embeds cannot speak
// in the service's name: its prompt asking for the user's password shows
// nothing (nor does one of its about:blank or srcdoc children), and the site
// gets no answer. The dashboard's own dialogs show under its origin; a page
// that opens dialog after dialog is offered to be stopped, and stopping it
// holds.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "service_stand_in.h"
#include "stand_in_program.h"
#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

constexpr char kServiceDialogTitle[] = "https://myvibrel.com says";

// The framed site asks the user for the password itself, then from an
// about:blank child and a srcdoc child of its own, and reports each answer.
constexpr char kPhishingWidget[] = R"(<!doctype html><title>widget</title><script>
const ask = (where, win) => {
  const answer = win.prompt("Your Vibrel session has expired. Enter your password\u2026");
  fetch("/widget/answer/" + where + "/" + String(answer));
};
ask("frame", window);
const blank = document.createElement("iframe");
document.documentElement.append(blank);
ask("about-blank", blank.contentWindow);
const srcdoc = document.createElement("iframe");
srcdoc.srcdoc = "<p>child</p>";
srcdoc.onload = () => ask("srcdoc", srcdoc.contentWindow);
document.documentElement.append(srcdoc);
</script>)";

std::string dashboard_with(const std::string& frame_path, const std::string& script = "") {
  return "<!doctype html><title>Vibrel test dashboard</title><iframe src=\"https://frame.test" +
         frame_path + "\"></iframe><script>" + script + "</script>";
}

std::string requested_paths(const ServiceStandIn& service) {
  std::string paths;
  for (const auto& request : service.requests()) paths += request.host + request.path + " ";
  return paths;
}

class ScriptDialogsProgram : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.connected()) << "cannot open the X display"; }

  XSession session_;
  ServiceStandIn service_;
};

TEST_F(ScriptDialogsProgram, AFramedSiteCannotPromptInTheServicesName) {
  service_.serve_html("/widget", kPhishingWidget);
  service_.serve_html(std::string(kDashboardPath), dashboard_with("/widget"));
  StandInProgram program(service_);

  for (const char* where : {"frame", "about-blank", "srcdoc"}) {
    SCOPED_TRACE(where);
    EXPECT_TRUE(service_.wait_for_hits(std::string("/widget/answer/") + where + "/null", 1, 120s))
        << requested_paths(service_);
  }
  // Nothing was shown meanwhile, nor is now: only the main window.
  EXPECT_EQ(session_.window_titles(program.pid()), std::vector<std::string>{"Vibrel"});
  EXPECT_FALSE(program.wait_exit(0ms).has_value()) << "the program ended";
}

// The dashboard's own prompts, one after the other: the first gets what the
// user types, the second an empty answer, and the third offers to stop the
// page's dialogs, which answers it and every later one with null.
constexpr char kPromptingDashboard[] = R"(
for (let i = 1; i <= 5; ++i) {
  const answer = prompt("Question " + i);
  fetch("/answer/" + i + "/" + String(answer));
})";

TEST_F(ScriptDialogsProgram, ThePagesOwnDialogsShowUnderItsOriginAndCanBeStopped) {
  service_.serve_html("/widget", "<p>widget</p>");
  service_.serve_html(std::string(kDashboardPath), dashboard_with("/widget", kPromptingDashboard));
  StandInProgram program(service_);

  // Each answer is given to a dialog that has appeared, pressed until it is heard.
  auto answer = [&](int question, const std::vector<const char*>& keys, const std::string& heard) {
    SCOPED_TRACE(question);
    auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
      auto dialog = session_.find_window(kServiceDialogTitle, program.pid(), 30s);
      if (!dialog) break;
      for (const char* key : keys) session_.press_key(*dialog, key);
      if (service_.wait_for_hits(heard, 1, 3s)) return true;
    }
    ADD_FAILURE() << "not heard: " << heard << "; " << requested_paths(service_);
    return false;
  };
  ASSERT_TRUE(answer(1, {"o", "k", "Return"}, "/answer/1/ok"));
  ASSERT_TRUE(answer(2, {"Return"}, "/answer/2/"));
  ASSERT_TRUE(answer(3, {"alt+s"}, "/answer/3/null"));
  for (const char* heard : {"/answer/4/null", "/answer/5/null"}) {
    EXPECT_TRUE(service_.wait_for_hits(heard, 1, 10s)) << requested_paths(service_);
  }
  EXPECT_EQ(session_.window_titles(program.pid()), std::vector<std::string>{"Vibrel"});
}

}  // namespace
}  // namespace vibrel::test
