// A page's notification in the real engine, with the program registered as
// its application on a session bus of the test's own: it reaches the
// desktop's notification service as the program's (its name, icon and
// desktop entry), and the user's click on it brings the window forward and
// runs the page's click handler.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "engine_test.h"
#include "main_loop.h"
#include "notification_service.h"
#include "page_script.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

constexpr char kApplicationId[] = "com.myvibrel.app";

// service_ is a member, so it holds the notification name before the constructor body registers
// the application, and gives it up only after the destructor body has run.
class PageNotificationsTest : public EngineTest {
 protected:
  PageNotificationsTest() {
    g_set_application_name("Vibrel");
    application_ = g_application_new(kApplicationId, G_APPLICATION_DEFAULT_FLAGS);
    g_autoptr(GError) error = nullptr;
    // A constructor cannot use ASSERT_TRUE to stop the test, so the result is kept for the test
    // body to check first.
    registered_ = g_application_register(application_, nullptr, &error);
    g_application_set_default(application_);
  }
  ~PageNotificationsTest() override {
    // GApplication's default pointer holds no reference, so it is cleared before the object is
    // released.
    g_application_set_default(nullptr);
    g_object_unref(application_);
  }

  WebKitWebView* open(const std::string& url) {
    platform::WebViewHandlers handlers;
    handlers.navigation_starting = [](const platform::NavigationRequest&) { return true; };
    handlers.site_permission_requested = [](platform::SitePermissionRequest request) {
      // This grant is what lets requestPermission() in the page resolve to "granted".
      request.responder->answer(true);
    };
    view_ = webkit_view(open_web_view(url, std::move(handlers)));
    return view_;
  }

  // An evaluation that yields no value counts as "not yet" and is tried again, so a script may be
  // polled before the page is ready for it.
  bool wait_for(const std::string& script, const nlohmann::json& expected) {
    return run_until([&] {
      auto value = evaluate(view_, script, 2s);
      return value && *value == expected;
    });
  }

  test::NotificationService service_;
  GApplication* application_ = nullptr;
  bool registered_ = false;
  WebKitWebView* view_ = nullptr;
};

TEST_F(PageNotificationsTest, GoesOutAsTheProgramsAndItsClickBringsTheWindowAndRunsThePage) {
  ASSERT_TRUE(registered_);
  server().serve_html("/page", "<p id=ready>ready</p>");
  open(server().url(kServiceHost, "/page"));
  ASSERT_TRUE(wait_for("document.getElementById('ready') !== null", true));
  // The script ends in true so that it returns at once with a plain value; the promise leaves its
  // result in window.answer, which the next step polls.
  ASSERT_TRUE(
      evaluate(view_, "Notification.requestPermission().then(r => (window.answer = r)); true", 2s));
  ASSERT_TRUE(wait_for("window.answer ?? 'none'", "granted"));
  ASSERT_TRUE(evaluate(view_,
                       "window.clicks = 0; const n = new Notification('Build finished', "
                       "{body: 'All 12 checks passed'}); n.onclick = () => window.clicks++; true",
                       2s));

  ASSERT_TRUE(run_until([&] { return service_.find("Build finished").has_value(); }));
  auto shown = *service_.find("Build finished");
  EXPECT_EQ(shown.app_name, "Vibrel");
  EXPECT_EQ(shown.body, "All 12 checks passed");
  EXPECT_EQ(shown.desktop_entry, kApplicationId);
  EXPECT_EQ(shown.icon, kApplicationId);

  // The user has gone to another window meanwhile.
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  ASSERT_TRUE(GTK_IS_WINDOW(window));
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(other);
  gtk_window_present(GTK_WINDOW(other));
  // The other window must be active first, or the later check that the page's window is active
  // would pass without the click doing anything.
  ASSERT_TRUE(run_until([&] { return gtk_window_is_active(GTK_WINDOW(other)); }, 3s));
  ASSERT_FALSE(gtk_window_is_active(GTK_WINDOW(window)));

  ASSERT_TRUE(service_.click("Build finished"));
  EXPECT_TRUE(wait_for("window.clicks", 1));
  EXPECT_TRUE(run_until([&] { return gtk_window_is_active(GTK_WINDOW(window)); }, 5s))
      << "the window was not brought to the front";
  // wait_for stops at the first 1 it sees, so a repeated click would go unnoticed: this pause
  // gives it time to raise the count to 2.
  run_for(300ms);
  // A failed evaluation becomes JSON null, which differs from 1 and so fails the check.
  EXPECT_EQ(evaluate(view_, "window.clicks", 2s).value_or(nullptr), 1) << "clicked more than once";
  gtk_widget_destroy(other);
}

}  // namespace
}  // namespace vibrel::e2e
