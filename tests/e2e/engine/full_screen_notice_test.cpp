// The notice that names the site holding the whole screen or the pointer, on
// the real engine through the program's own view code, as the attack met it:
// the service page going full screen, and a site the service frames and lets
// go full screen (allowfullscreen) drawing its own window over everything.
// The notice names the document that asked, goes by itself after a few
// seconds, takes no keys, and Esc still leaves full screen.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine_test.h"
#include "keys.h"
#include "load_watcher.h"
#include "main_loop.h"
#include "page_script.h"
#include "platform/screen_notice.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

// A button filling the document that takes the whole screen for `target`.
std::string full_screen_button(const std::string& title, const std::string& target) {
  return "<title>" + title +
         "</title><style>body { margin: 0 } button { position: absolute; left: 0; top: 0;"
         " width: 100%; height: 100% }</style><button id=go>go</button><script>"
         "go.onclick = () => " +
         target + ".requestFullscreen().catch(e => document.title = String(e));</script>";
}

// The service page: its own button on the left, a framed site on the right.
constexpr char kDashboard[] =
    "<title>Dashboard</title><style>body { margin: 0 } #own { position: absolute; left: 0;"
    " top: 0; width: 300px; height: 300px } iframe { position: absolute; left: 400px; top: 0;"
    " width: 300px; height: 300px; border: 0 }</style>"
    "<button id=own>own</button><input id=message style='position: absolute; top: 400px'>"
    "<script>window.clicks = 0; onclick = () => ++clicks;"
    "own.onclick = () => document.body.requestFullscreen().catch(e => document.title = String(e));"
    "window.keys = []; onkeydown = e => keys.push(e.key);</script>";

GtkWidget* find_named(GtkWidget* widget, const char* name) {
  if (g_strcmp0(gtk_widget_get_name(widget), name) == 0) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) {
    found = find_named(GTK_WIDGET(c->data), name);
  }
  g_list_free(children);
  return found;
}

GtkWidget* find_label(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = find_label(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

class FullScreenNoticeTest : public EngineTest {
 protected:
  FullScreenNoticeTest() {
    server().serve_html("/dashboard", kDashboard);
    server().serve_html("/widget", full_screen_button("Widget", "document.body"));
    // Under Xvfb no window manager answers the window's own full-screen
    // request, which the engine would wait for; the program's handler passes
    // it to the window, as here.
    platform::WebViewHandlers handlers;
    handlers.full_screen_changed = [this](bool full) { full_screen_changes_.push_back(full); };
    view_ =
        webkit_view(open_web_view(server().url(kServiceHost, "/dashboard"), std::move(handlers)));
    if (!wait_for_title(view_, "Dashboard")) throw std::runtime_error("no dashboard");
    if (!run_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(view_)); })) {
      throw std::runtime_error("the view is not on screen");
    }
  }

  ~FullScreenNoticeTest() override {
    // WebKitGTK 2.50 crashes when a view goes within moments of leaving full
    // screen; the user cannot be that fast, the fixture can.
    run_for(std::chrono::seconds(3));
  }

  nlohmann::json script(std::string_view text) {
    auto value = evaluate(view_, text);
    return value ? *value : nlohmann::json("error: " + value.error());
  }

  // The notice's text while it is up; empty when none is.
  std::string notice() {
    GtkWidget* notice =
        find_named(gtk_widget_get_toplevel(GTK_WIDGET(view_)), "vibrel-screen-notice");
    if (!notice || !gtk_widget_get_visible(notice)) return {};
    GtkWidget* label = find_label(notice);
    return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
  }

  // Clicks at (x, y) in the view until the page is full screen: the engine
  // drops input that arrives before the page's first frame is on screen.
  testing::AssertionResult click_into_full_screen(double x, double y) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!press_button_at(GTK_WIDGET(view_), 1, x, y)) {
        return testing::AssertionFailure() << "no click";
      }
      // Watched from here: a script run in the page meanwhile would use up the
      // click's activation.
      if (run_until([&] { return !full_screen_changes_.empty() && full_screen_changes_.back(); },
                    std::chrono::milliseconds(500))) {
        return testing::AssertionSuccess();
      }
    }
    return testing::AssertionFailure()
           << "never full screen: " << script("[document.title, window.clicks]")
           << ", full-screen changes: " << full_screen_changes_.size();
  }

  // Checks the notice that comes, that it goes by itself, and that Esc leaves.
  void expect_notice_then_escape(const std::string& text) {
    ASSERT_TRUE(run_until([&] { return !notice().empty(); })) << "no notice";
    EXPECT_EQ(notice(), text);
    // Keys typed meanwhile still go to the page: the notice takes none.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view_)))),
              GTK_WIDGET(view_));
    ASSERT_TRUE(run_until([&] { return notice().empty(); }, std::chrono::seconds(15)))
        << "the notice stayed";
    EXPECT_EQ(script("!!document.fullscreenElement"), true);
    ASSERT_TRUE(press_key(GTK_WIDGET(view_), GDK_KEY_Escape));
    EXPECT_TRUE(run_until([&] { return script("!!document.fullscreenElement") == false; }));
  }

  WebKitWebView* view_ = nullptr;
  std::vector<bool> full_screen_changes_;
};

TEST_F(FullScreenNoticeTest, ThePagesOwnFullScreenNamesTheService) {
  ASSERT_TRUE(click_into_full_screen(150, 150));
  expect_notice_then_escape(platform::full_screen_notice(kServiceHost));
}

TEST_F(FullScreenNoticeTest, AnAllowedFramesFullScreenNamesTheFramedSite) {
  ASSERT_EQ(script("const f = document.createElement('iframe'); f.allowFullscreen = true;"
                   "f.onload = () => (window.framed = true); f.src = " +
                   nlohmann::json(server().url(kFrameHost, "/widget")).dump() +
                   "; document.body.append(f); true"),
            true);
  ASSERT_TRUE(run_until([&] { return script("window.framed === true") == true; }));
  ASSERT_TRUE(click_into_full_screen(550, 150));
  // The page's fullscreen element is the frame; the frame's document asked.
  EXPECT_EQ(script("document.fullscreenElement.tagName"), "IFRAME");
  expect_notice_then_escape(platform::full_screen_notice(kFrameHost));
}

TEST_F(FullScreenNoticeTest, ThePageMakingItsFrameFullScreenIsNamedItself) {
  ASSERT_EQ(script("const f = document.createElement('iframe'); f.allowFullscreen = true;"
                   "f.onload = () => (window.framed = true); f.src = " +
                   nlohmann::json(server().url(kFrameHost, "/widget")).dump() +
                   "; document.body.append(f);"
                   "own.onclick = () => f.requestFullscreen(); true"),
            true);
  ASSERT_TRUE(run_until([&] { return script("window.framed === true") == true; }));
  ASSERT_TRUE(click_into_full_screen(150, 150));
  expect_notice_then_escape(platform::full_screen_notice(kServiceHost));
}

// Tells the window it has the keyboard, as a window manager would: the
// engine locks the pointer only for a page in the active window.
void activate_window(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
  event->focus_change.send_event = TRUE;
  event->focus_change.in = TRUE;
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gtk_widget_get_display(top))));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

TEST_F(FullScreenNoticeTest, ThePointerTakenIsNamedAndEscGivesItBack) {
  server().serve_html("/pointer-widget",
                      "<style>body { margin: 0 } button { position: absolute; left: 0; top: 0;"
                      " width: 100%; height: 100% }</style><button id=go>go</button><script>"
                      "go.onclick = () => go.requestPointerLock();</script>");
  ASSERT_EQ(script("own.onclick = () => own.requestPointerLock();"
                   "const f = document.createElement('iframe');"
                   "f.onload = () => (window.framed = true); f.src = " +
                   nlohmann::json(server().url(kFrameHost, "/pointer-widget")).dump() +
                   "; document.body.append(f); true"),
            true);
  ASSERT_TRUE(run_until([&] { return script("window.framed === true") == true; }));
  activate_window(GTK_WIDGET(view_));
  struct Case {
    double x;
    std::string_view site;
    const char* holder;  // the page's own element that holds it; a frame's is not the page's to see
  };
  const Case cases[] = {{150, kServiceHost, "own"}, {550, kFrameHost, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    const std::string text = platform::pointer_lock_notice(c.site);
    // Watched from here: a script run in the page meanwhile would use up the
    // click's activation.
    bool taken = false;
    for (int attempt = 0; attempt < 20 && !taken; ++attempt) {
      ASSERT_TRUE(press_button_at(GTK_WIDGET(view_), 1, c.x, 150));
      taken = run_until([&] { return notice() == text; }, std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(taken) << "no notice: " << notice();
    if (c.holder) {
      EXPECT_EQ(script("document.pointerLockElement === " + std::string(c.holder)), true);
    }
    ASSERT_TRUE(press_key(GTK_WIDGET(view_), GDK_KEY_Escape));
    EXPECT_TRUE(run_until([&] { return script("document.pointerLockElement") == nullptr; }));
    EXPECT_TRUE(run_until([&] { return notice().empty(); }));
  }
}

}  // namespace
}  // namespace vibrel::e2e
