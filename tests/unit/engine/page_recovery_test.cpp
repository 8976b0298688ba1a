/*
 * Checks what the user sees and what the view does when a page fails to load, loses its process or
 * stops answering. The first tests call load_error_page, program_page_html and retry_delay
 * directly. The fixture then creates a view through create_web_view on a scripted platform, and
 * its tests call the installed handlers as the engine would. The handlers share the failure count
 * and the pending timers, so the order of the events in a test decides the expected delays. Timers
 * are fired by hand with fire_next_timer, without waiting for real time.
 */
#include "engine/page_recovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/create_web_view.h"
#include "engine/program_page.h"
#include "platform/scripted/scripted_platform.h"

namespace vibrel {
namespace {

using namespace std::chrono_literals;
using platform::LoadError;
using platform::LoadFailure;
using platform::ProcessEnd;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kDashboard[] = "https://myvibrel.com/dashboard";

TEST(LoadErrorPage, SaysWhatFailedShowsTheAddressAndOffersOnlyTryingAgain) {
  struct Case {
    LoadFailure failure;
    const char* heading;
  } cases[] = {
      {LoadFailure::NoConnection, "No connection"},
      {LoadFailure::ServerNotFound, "Server not found"},
      {LoadFailure::SecureConnectionFailed, "Secure connection failed"},
      {LoadFailure::Other, "The page could not be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    ProgramPage page = load_error_page(LoadError{kDashboard, c.failure, "Some engine text"});
    EXPECT_EQ(page.heading, c.heading);
    EXPECT_EQ(page.address, kDashboard);
    EXPECT_EQ(page.button, "Try again");
    std::string html = program_page_html(page);
    EXPECT_THAT(html, HasSubstr(std::string("<title>") + c.heading + "</title>"));
    // One way on, and it leads to the address itself: never past the error.
    EXPECT_THAT(html, HasSubstr("<a class=\"button\" id=\"retry\" autofocus href=\"" +
                                std::string(kDashboard) + "\">Try again</a>"));
    // The first and the last link start at the same position, so the page has exactly one, the
    // retry link matched above.
    EXPECT_EQ(html.find("<a "), html.rfind("<a "));
    EXPECT_THAT(html, Not(HasSubstr("<script")));
  }
  // Only where nothing plainer can be said are the engine's own words shown.
  EXPECT_THAT(program_page_html(load_error_page({kDashboard, LoadFailure::Other, "Odd failure"})),
              HasSubstr("Odd failure"));
  EXPECT_THAT(
      program_page_html(load_error_page({kDashboard, LoadFailure::NoConnection, "Odd failure"})),
      Not(HasSubstr("Odd failure")));
}

TEST(ProgramPage, EscapesEveryTextAndLinksOnlyToAddressesALinkMayLeadTo) {
  ProgramPage page;
  page.heading = "<b>heading</b>";
  page.paragraphs = {"a & b", "it's \"quoted\""};
  // The quote and the angle bracket try to close the href attribute and start a script element.
  // They must come out as entities, so that the whole text stays inside the attribute.
  page.address = "https://myvibrel.com/x?\"><script>alert(1)</script>";
  page.button = "Go";
  std::string html = program_page_html(page);
  EXPECT_THAT(html, Not(HasSubstr("<script")));
  EXPECT_THAT(html, Not(HasSubstr("<b>")));
  EXPECT_THAT(html, HasSubstr("a &amp; b"));
  EXPECT_THAT(html, HasSubstr("it&#39;s &quot;quoted&quot;"));
  EXPECT_THAT(html, HasSubstr("href=\"https://myvibrel.com/x?&quot;&gt;&lt;script&gt;"));

  // The button still has its text here, so it is the address's scheme alone that removes the link.
  for (const char* address : {"javascript:alert(1)", "data:text/html,hi", "file:///etc/passwd",
                              "vibrelx:thing", "about:blank"}) {
    page.address = address;
    EXPECT_THAT(program_page_html(page), Not(HasSubstr("<a "))) << address;
  }
  for (const char* address :
       {"https://myvibrel.com/", "http://vibrel.localhost/", "vibrel://localhost/index.html"}) {
    page.address = address;
    EXPECT_THAT(program_page_html(page), HasSubstr("<a ")) << address;
  }
}

// The wait is 3 s doubled once for each earlier failure: a count of 4 gives 3 * 16 = 48 s, and a
// count of 5 would give 96 s, which is cut to 60 s.
TEST(RetryDelay, StartsAtAFewSecondsDoublesAndNeverExceedsAMinute) {
  std::vector<std::chrono::milliseconds> delays;
  for (int failed = 0; failed < 8; ++failed) delays.push_back(retry_delay(failed));
  EXPECT_THAT(delays, ElementsAre(3s, 6s, 12s, 24s, 48s, 60s, 60s, 60s));
  // Doubling a thousand times would overflow the millisecond count, so the limit has to hold
  // without computing the full product.
  EXPECT_EQ(retry_delay(1000), 60s);
}

// The recovery as create_web_view installs it, driven through the view's handlers.
class PageRecoveryTest : public ::testing::Test {
 protected:
  // The folder name carries the process id and the test name, so tests running side by side do not
  // share data. The runtime is filled in by hand instead of by create_engine_runtime, so no engine
  // probe appears among the recorded calls.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("vibrel-recovery-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    platform_.script.local_app_data = root_;
    runtime_.runtime_available = true;
    runtime_.identifier = "com.myvibrel.app";
    window_ = std::move(*platform_.create_window({}));
    WebViewRequest request;
    request.label = "main";
    request.start_url = kDashboard;
    auto created =
        create_web_view(platform_, runtime_, *window_, platform::Theme::Light, std::move(request));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use view_
    // without checking it.
    ASSERT_TRUE(created.has_value());
    web_view_ = std::move(*created);
    view_ = window_ ? static_cast<platform::ScriptedWindow&>(*window_).web_view() : nullptr;
    ASSERT_NE(view_, nullptr);
  }
  // The view goes before its data folder is removed. The window and the platform outlive it, since
  // they are destroyed with the fixture itself.
  void TearDown() override {
    web_view_.reset();
    std::filesystem::remove_all(root_);
  }

  const platform::WebViewHandlers& handlers() { return view_->config().handlers; }
  // Plays the engine reporting a failed load. The engine text shows up on the page only for
  // LoadFailure::Other.
  void fail(LoadFailure failure, const std::string& uri = kDashboard) {
    handlers().load_failed(LoadError{uri, failure, "engine text"});
  }

  std::filesystem::path root_;
  platform::ScriptedPlatform platform_;
  EngineRuntime runtime_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<platform::WebView> web_view_;
  // Does not own the view; it gives the tests the scripted side of it, with the installed
  // handlers, the loaded addresses and the program page.
  platform::ScriptedWebView* view_ = nullptr;
};

TEST_F(PageRecoveryTest, AFailedLoadIsRetriedWithGrowingDelaysUntilAPageShows) {
  fail(LoadFailure::NoConnection);
  EXPECT_EQ(view_->program_page_uri(), kDashboard);
  EXPECT_THAT(view_->program_page(), HasSubstr("No connection"));
  // Lists the timers still pending. A fired timer is gone from it, so below each new failure shows
  // a single, longer delay.
  EXPECT_THAT(platform_.timer_delays(), ElementsAre(3s));

  ASSERT_TRUE(platform_.fire_next_timer());
  // The first entry is the start address loaded at creation, the second is the retry.
  EXPECT_THAT(view_->loaded(), ElementsAre(kDashboard, kDashboard));
  fail(LoadFailure::NoConnection);
  EXPECT_THAT(platform_.timer_delays(), ElementsAre(6s));
  ASSERT_TRUE(platform_.fire_next_timer());
  // A different kind of failure changes the page's text but does not restart the count: the third
  // failure in a row waits 12 s.
  fail(LoadFailure::ServerNotFound);
  EXPECT_THAT(platform_.timer_delays(), ElementsAre(12s));
  EXPECT_THAT(view_->program_page(), HasSubstr("Server not found"));

  // A page showing ends the retries, and the next failure starts short again.
  handlers().page_committed(kDashboard);
  EXPECT_THAT(platform_.timer_delays(), IsEmpty());
  fail(LoadFailure::NoConnection);
  EXPECT_THAT(platform_.timer_delays(), ElementsAre(3s));
}

TEST_F(PageRecoveryTest, TheNetworkComingBackRetriesAtOnce) {
  handlers().network_changed(false);
  fail(LoadFailure::NoConnection);
  std::size_t loads = view_->loaded().size();
  // Still offline, so this repeated report must not start a load.
  handlers().network_changed(false);
  EXPECT_EQ(view_->loaded().size(), loads);
  handlers().network_changed(true);
  EXPECT_EQ(view_->loaded().size(), loads + 1);
  EXPECT_EQ(view_->loaded().back(), kDashboard);
  // Reports that change nothing do not retry.
  handlers().network_changed(true);
  EXPECT_EQ(view_->loaded().size(), loads + 1);
}

TEST_F(PageRecoveryTest, ARetryNeverTakesTheUserAwayFromWhereTheyWent) {
  fail(LoadFailure::NoConnection);
  view_->load_uri("https://myvibrel.com/elsewhere");  // started by the user, still loading
  std::size_t loads = view_->loaded().size();
  // The timer set by the failure is still pending and does fire, but the retry has to notice that
  // another address is now loading and leave it alone.
  ASSERT_TRUE(platform_.fire_next_timer());
  EXPECT_EQ(view_->loaded().size(), loads);
}

TEST_F(PageRecoveryTest, AnEndedPageProcessShowsTheStoppedPageAndWaitsForTheUser) {
  struct Case {
    ProcessEnd why;
    const char* says;
  } cases[] = {{ProcessEnd::Crashed, "Something went wrong"},
               {ProcessEnd::OutOfMemory, "more memory"},
               {ProcessEnd::Ended, "closed before"}};
  for (const Case& c : cases) {
    handlers().process_ended(c.why);
    // The program page is shown under the address of the page that ended, so that address is not
    // lost.
    EXPECT_EQ(view_->program_page_uri(), kDashboard);
    EXPECT_THAT(view_->program_page(), HasSubstr("This page stopped working"));
    EXPECT_THAT(view_->program_page(), HasSubstr(c.says));
    EXPECT_THAT(view_->program_page(), HasSubstr(">Reload</a>"));
  }
  // Unlike a failed load, an ended process sets no retry timer. The start address remains the only
  // load until the user chooses Reload.
  EXPECT_THAT(platform_.timer_delays(), IsEmpty());
  EXPECT_THAT(view_->loaded(), ElementsAre(kDashboard));
}

TEST_F(PageRecoveryTest, APageThatStopsAnsweringIsEndedAfterTheGraceAndOffersAReload) {
  handlers().responsiveness_changed(false);
  EXPECT_THAT(platform_.timer_delays(), ElementsAre(kUnresponsiveGrace));
  // An answer within the grace cancels the timer, so the page's process is left running.
  handlers().responsiveness_changed(true);  // it came back in time
  EXPECT_THAT(platform_.timer_delays(), IsEmpty());

  handlers().responsiveness_changed(false);
  ASSERT_TRUE(platform_.fire_next_timer());
  // When the grace runs out, the process is ended first, and the page then names the missing
  // response as the reason instead of a crash.
  EXPECT_THAT(platform_.calls, testing::Contains("end_page_process"));
  EXPECT_THAT(view_->program_page(), HasSubstr("It stopped responding."));
  EXPECT_THAT(view_->program_page(), HasSubstr(">Reload</a>"));
}

}  // namespace
}  // namespace vibrel
