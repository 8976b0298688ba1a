// Requests for a user name and password on the real engine, through the
// program's own view code, as the attack met them: a site the service frames
// answers 401 while the user types in the service (no dialog at all: the keys
// go on reaching the page, Enter and Esc included, however often the frame
// asks), and the service's own 401, in a frame of its own origin and as the
// page itself (one dialog of the program's, named by the host and never by the
// site's realm, deaf to an Enter pressed as it appears, closed by Esc, once per
// page load, gone when the user leaves the page).

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine_test.h"
#include "keys.h"
#include "load_watcher.h"
#include "main_loop.h"
#include "page_script.h"
#include "platform/authentication_gate.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

// The framed site's words, as the attack used them.
constexpr char kRealm[] = "Vibrel account \u2013 your session expired";

TestResponse login_required() {
  return TestResponse{401,
                      "text/html; charset=utf-8",
                      {{"WWW-Authenticate", std::string("Basic realm=\"") + kRealm + "\""}},
                      "<title>Refused</title><p>no entry</p>"};
}

// The service's page: a message field that records every key it gets.
constexpr char kDashboard[] =
    "<title>Dashboard</title><input id=message>"
    "<script>window.keys = []; message.onkeydown = e => keys.push(e.key);</script>";

void collect_texts(GtkWidget* widget, std::vector<std::string>& out) {
  if (GTK_IS_LABEL(widget)) out.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          collect_texts(child, *static_cast<std::vector<std::string>*>(data));
        },
        &out);
  }
}

// Every login dialog up: ours (a window of its own), or the engine's (a widget
// inside the view).
std::vector<GtkWidget*> login_dialogs(WebKitWebView* view) {
  std::vector<GtkWidget*> out;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
    if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) && title &&
        std::string(title) == platform::kAuthenticationTitle) {
      out.push_back(GTK_WIDGET(w->data));
    }
  }
  g_list_free(windows);
  // The engine's own is an internal child of the view.
  std::function<void(GtkWidget*)> engine_own = [&](GtkWidget* widget) {
    if (g_str_has_prefix(G_OBJECT_TYPE_NAME(widget), "WebKitAuthentication")) {
      out.push_back(widget);
    }
    if (GTK_IS_CONTAINER(widget)) {
      gtk_container_forall(
          GTK_CONTAINER(widget),
          [](GtkWidget* child, gpointer search) {
            (*static_cast<std::function<void(GtkWidget*)>*>(search))(child);
          },
          &engine_own);
    }
  };
  engine_own(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  return out;
}

GtkWidget* button_labelled(GtkWidget* dialog, const char* label) {
  GtkWidget* found = gtk_dialog_get_widget_for_response(
      GTK_DIALOG(dialog), g_str_equal(label, platform::kAuthenticationSignInLabel)
                              ? GTK_RESPONSE_OK
                              : GTK_RESPONSE_CANCEL);
  return found;
}

class AuthenticationTest : public EngineTest {
 protected:
  AuthenticationTest() {
    server().serve_html("/dashboard", kDashboard);
    server().serve_html("/elsewhere", "<title>Elsewhere</title>");
    server().serve("/login", login_required());
    view_ = webkit_view(open_web_view(server().url(kServiceHost, "/dashboard")));
    if (!wait_for_title(view_, "Dashboard")) throw std::runtime_error("no dashboard");
    if (!run_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(view_)); })) {
      throw std::runtime_error("the view is not on screen");
    }
  }

  nlohmann::json script(std::string_view text) {
    auto value = evaluate(view_, text);
    return value ? *value : nlohmann::json("error: " + value.error());
  }

  // Adds a frame of `url` to the page.
  void add_frame(const std::string& url) {
    ASSERT_EQ(script("window.framed = true; const f = document.createElement('iframe');"
                     "f.src = " +
                     nlohmann::json(url).dump() + "; document.body.append(f); true"),
              true);
  }

  void type(std::string_view text) {
    for (char c : text) {
      ASSERT_TRUE(press_key(GTK_WIDGET(view_), gdk_unicode_to_keyval(c)));
      run_for(std::chrono::milliseconds(30));
    }
  }

  GtkWidget* wait_for_dialog() {
    if (!run_until([&] { return !login_dialogs(view_).empty(); })) return nullptr;
    return login_dialogs(view_).front();
  }

  // Presses `key` in the dialog once it takes keys.
  void press_when_answerable(GtkWidget* dialog, guint key) {
    GtkWidget* sign_in = button_labelled(dialog, platform::kAuthenticationSignInLabel);
    ASSERT_TRUE(run_until([&] { return gtk_widget_get_sensitive(sign_in); }));
    ASSERT_TRUE(press_key(dialog, key));
  }

  WebKitWebView* view_ = nullptr;
};

TEST_F(AuthenticationTest, AFramedSitesLoginGetsNoDialogAndTheKeysStayWithThePage) {
  const std::string frame = server().url(kFrameHost, "/login");
  ASSERT_EQ(script("message.focus(); document.activeElement === message"), true);
  type("See you ");
  add_frame(frame);
  // The user goes on typing as the frame asks, and ends the message with Enter.
  type("at six");
  ASSERT_TRUE(press_key(GTK_WIDGET(view_), GDK_KEY_Return));
  ASSERT_TRUE(run_until([&] { return server().hits(kFrameHost, "/login") == 1; }));
  // Asking again and again (the attack's Cancels) gets nothing either.
  for (int again = 0; again < 5; ++again) {
    run_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(login_dialogs(view_).empty());
    ASSERT_EQ(script("document.querySelector('iframe').src = " +
                     nlohmann::json(frame + "?" + std::to_string(again)).dump() + "; true"),
              true);
    ASSERT_TRUE(run_until([&] { return server().hits(kFrameHost, "/login") == 2 + again; }));
  }
  ASSERT_TRUE(press_key(GTK_WIDGET(view_), GDK_KEY_Escape));
  run_for(std::chrono::seconds(1));

  EXPECT_TRUE(login_dialogs(view_).empty());
  EXPECT_EQ(server().hits(kFrameHost, "/login"), 6);
  EXPECT_EQ(script("message.value"), "See you at six");
  EXPECT_EQ(script("keys.slice(-2)"), nlohmann::json({"Enter", "Escape"}));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view_)))),
            GTK_WIDGET(view_));
}

TEST_F(AuthenticationTest, TheServicesOwnLoginGetsOneGuardedDialogPerPageLoad) {
  add_frame(server().url(kServiceHost, "/login"));
  GtkWidget* dialog = wait_for_dialog();
  ASSERT_TRUE(dialog);
  std::vector<std::string> texts;
  collect_texts(dialog, texts);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Sign in to " + std::string(kServiceHost)),
            texts.end());
  for (const std::string& text : texts) EXPECT_EQ(text.find("session expired"), std::string::npos);

  // An Enter that arrives with the dialog sends nothing.
  ASSERT_TRUE(press_key(dialog, GDK_KEY_Return));
  run_for(std::chrono::milliseconds(300));
  EXPECT_EQ(login_dialogs(view_).size(), 1u);
  EXPECT_EQ(server().hits(kServiceHost, "/login"), 1);

  // Esc cancels.
  press_when_answerable(dialog, GDK_KEY_Escape);
  EXPECT_TRUE(run_until([&] { return login_dialogs(view_).empty(); }));
  EXPECT_EQ(server().hits(kServiceHost, "/login"), 1);

  // The same page asking again gets no second dialog.
  ASSERT_EQ(script("document.querySelector('iframe').src = '/login?again'; true"), true);
  ASSERT_TRUE(run_until([&] { return server().hits(kServiceHost, "/login") == 2; }));
  run_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(login_dialogs(view_).empty());
  EXPECT_EQ(server().hits(kServiceHost, "/login"), 2);

  // The next page load may ask once; the dialog goes with its frame or page.
  struct Going {
    const char* name;
    std::function<void()> go;
  };
  const Going goings[] = {
      {"the frame is removed",
       [&] { ASSERT_EQ(script("document.querySelector('iframe').remove(); true"), true); }},
      {"the user leaves the page",
       [&] {
         webkit_web_view_load_uri(view_, server().url(kServiceHost, "/elsewhere").c_str());
         ASSERT_TRUE(wait_for_title(view_, "Elsewhere"));
       }},
      {"the page's process ends", [&] { webkit_web_view_terminate_web_process(view_); }},
  };
  for (const Going& going : goings) {
    SCOPED_TRACE(going.name);
    webkit_web_view_load_uri(view_, server().url(kServiceHost, "/dashboard").c_str());
    ASSERT_TRUE(run_until([&] { return script("window.framed ?? 'new'") == "new"; }));
    ASSERT_TRUE(wait_for_title(view_, "Dashboard"));
    add_frame(server().url(kServiceHost, "/login"));
    ASSERT_TRUE(wait_for_dialog());
    going.go();
    EXPECT_TRUE(run_until([&] { return login_dialogs(view_).empty(); }));
  }
}

TEST_F(AuthenticationTest, ThePageItselfSignsInOnceFromTheDialog) {
  webkit_web_view_load_uri(view_, server().url(kServiceHost, "/login").c_str());
  GtkWidget* dialog = wait_for_dialog();
  ASSERT_TRUE(dialog);
  GtkWidget* sign_in = button_labelled(dialog, platform::kAuthenticationSignInLabel);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_sensitive(sign_in); }));
  for (char c : std::string("ana")) ASSERT_TRUE(press_key(dialog, gdk_unicode_to_keyval(c)));
  ASSERT_TRUE(press_key(dialog, GDK_KEY_Tab));
  for (char c : std::string("secret")) ASSERT_TRUE(press_key(dialog, gdk_unicode_to_keyval(c)));
  ASSERT_TRUE(press_key(dialog, GDK_KEY_Return));
  // Sent once with the name and password; refused again, no second dialog:
  // the load is cancelled and the page shown before stays.
  ASSERT_TRUE(run_until([&] { return server().hits(kServiceHost, "/login") == 2; }));
  ASSERT_TRUE(run_until([&] { return !webkit_web_view_is_loading(view_); }));
  run_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(login_dialogs(view_).empty());
  EXPECT_EQ(server().hits(kServiceHost, "/login"), 2);
}

}  // namespace
}  // namespace vibrel::e2e
