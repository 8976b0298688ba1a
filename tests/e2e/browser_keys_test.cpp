// The browser's keys on the real engine, pressed as the user presses them:
// reload (with and without the cache), stop, back and forward by key and by
// mouse button, the find bar, and the print dialog by key and by the page.

#include <gdk/gdkkeysyms.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "engine_test.h"
#include "keys.h"
#include "load_watcher.h"
#include "main_loop.h"
#include "page_script.h"
#include "platform/gtk/web_extension/page_act_reports.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

constexpr auto kNone = GdkModifierType(0);
constexpr auto kControl = GDK_CONTROL_MASK;
constexpr auto kShift = GDK_SHIFT_MASK;
constexpr auto kControlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

std::string page(const std::string& title, const std::string& body = "") {
  return "<!doctype html><title>" + title + "</title><body>" + body + "</body>";
}

template <typename Widget>
void collect(GtkWidget* widget, GType type, std::vector<Widget*>& out) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) out.push_back(reinterpret_cast<Widget*>(widget));
  if (GTK_IS_CONTAINER(widget)) {
    std::pair<GType, std::vector<Widget*>*> args{type, &out};
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          auto* args = static_cast<std::pair<GType, std::vector<Widget*>*>*>(data);
          collect(child, args->first, *args->second);
        },
        &args);
  }
}

// The one widget of `type` in the window that holds `view`, or null.
template <typename Widget>
Widget* only(WebKitWebView* view, GType type) {
  std::vector<Widget*> found;
  collect(gtk_widget_get_toplevel(GTK_WIDGET(view)), type, found);
  return found.size() == 1 ? found[0] : nullptr;
}

// A visible toplevel window with this title.
GtkWindow* window_titled(const char* title) {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* w = windows; w; w = w->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(w->data));
    if (t && std::string(t) == title && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      found = GTK_WINDOW(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

class BrowserKeysTest : public EngineTest {
 protected:
  // Opens the service's page `path`, serving `html` there, and waits for it.
  WebKitWebView* open(const std::string& path, const std::string& title,
                      const std::string& body = "") {
    server().serve_html(path, page(title, body));
    WebKitWebView* view = webkit_view(open_web_view(server().url(kServiceHost, path)));
    EXPECT_TRUE(wait_for_title(view, title));
    return view;
  }

  void press(WebKitWebView* view, guint key, GdkModifierType modifiers) {
    ASSERT_TRUE(press_key(GTK_WIDGET(view), key, modifiers).has_value());
  }
};

TEST_F(BrowserKeysTest, ReloadKeysFetchThePageAgain) {
  // A page the engine could take from its cache: every reload key still asks
  // the server.
  server().serve(
      "/cached",
      TestResponse{
          200, "text/html; charset=utf-8", {{"Cache-Control", "max-age=3600"}}, page("Cached")});
  WebKitWebView* view = webkit_view(open_web_view(server().url(kServiceHost, "/cached")));
  ASSERT_TRUE(wait_for_title(view, "Cached"));
  struct Case {
    const char* name;
    guint key;
    GdkModifierType modifiers;
  } cases[] = {
      {"F5", GDK_KEY_F5, kNone},
      {"Ctrl+R", GDK_KEY_r, kControl},
      {"Ctrl+F5", GDK_KEY_F5, kControl},
      {"Ctrl+Shift+R", GDK_KEY_R, kControlShift},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = server().hits(kServiceHost, "/cached");
    LoadWatcher loads(view);
    press(view, c.key, c.modifiers);
    EXPECT_TRUE(run_until([&] { return server().hits(kServiceHost, "/cached") > before; }));
    EXPECT_TRUE(loads.wait_for_finished());
  }
}

TEST_F(BrowserKeysTest, EscapeStopsALoadThatHangs) {
  // A server that takes the connection and never answers.
  g_autoptr(GSocketListener) listener = g_socket_listener_new();
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  g_autoptr(GSocketAddress) any_port = g_inet_socket_address_new(loopback, 0);
  g_autoptr(GSocketAddress) bound = nullptr;
  ASSERT_TRUE(g_socket_listener_add_address(listener, any_port, G_SOCKET_TYPE_STREAM,
                                            G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr));
  int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));

  WebKitWebView* view = open("/start", "Start");
  webkit_web_view_load_uri(
      view, ("https://" + std::string(kServiceHost) + ":" + std::to_string(port) + "/").c_str());
  ASSERT_TRUE(run_until([&] { return webkit_web_view_is_loading(view); }));
  run_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(webkit_web_view_is_loading(view)) << "the hanging load ended by itself";

  press(view, GDK_KEY_Escape, kNone);

  EXPECT_TRUE(run_until([&] { return !webkit_web_view_is_loading(view); }));
}

TEST_F(BrowserKeysTest, BackAndForwardByKeyAndByMouseButton) {
  WebKitWebView* view = open("/first", "First");
  server().serve_html("/second", page("Second"));
  webkit_web_view_load_uri(view, server().url(kServiceHost, "/second").c_str());
  ASSERT_TRUE(wait_for_title(view, "Second"));

  struct Step {
    const char* name;
    guint key;  // 0: the mouse button instead
    GdkModifierType modifiers;
    guint button;
    const char* title;
  } steps[] = {
      {"Alt+Left", GDK_KEY_Left, GDK_MOD1_MASK, 0, "First"},
      {"Alt+Right", GDK_KEY_Right, GDK_MOD1_MASK, 0, "Second"},
      {"back button", 0, kNone, 8, "First"},
      {"forward button", 0, kNone, 9, "Second"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.key) {
      press(view, step.key, step.modifiers);
    } else {
      ASSERT_TRUE(press_button(GTK_WIDGET(view), step.button).has_value());
    }
    EXPECT_TRUE(wait_for_title(view, step.title));
  }
}

class FindBarTest : public BrowserKeysTest {
 protected:
  void SetUp() override {
    view_ = open("/fruit", "Fruit",
                 "<p id=m1>apple</p><p>pear</p><p id=m2>Apple pie</p><p id=m3>apple</p>");
    ASSERT_NE(view_, nullptr);
    // Built the first time a find key is pressed, not before.
    ASSERT_EQ(only<GtkSearchBar>(view_, GTK_TYPE_SEARCH_BAR), nullptr);
  }

  // The bar's parts, once it has been built.
  bool bar_is_built() {
    if (bar_) return true;
    bar_ = only<GtkSearchBar>(view_, GTK_TYPE_SEARCH_BAR);
    entry_ = only<GtkEntry>(view_, GTK_TYPE_SEARCH_ENTRY);
    if (!bar_ || !entry_) return false;
    std::vector<GtkLabel*> labels;
    collect(GTK_WIDGET(bar_), GTK_TYPE_LABEL, labels);
    if (labels.size() != 1u) return false;
    count_ = labels[0];
    return true;
  }

  bool bar_is_open() { return bar_is_built() && gtk_search_bar_get_search_mode(bar_); }

  bool open_bar() {
    press(view_, GDK_KEY_f, kControl);
    return run_until([&] { return bar_is_open() && gtk_widget_is_focus(GTK_WIDGET(entry_)); });
  }

  bool count_shows(const std::string& text) {
    return run_until([&] { return gtk_label_get_text(count_) == text; });
  }

  // The paragraph holding the match the page has selected now.
  std::string current_match() {
    auto id = evaluate(view_, "getSelection().anchorNode?.parentElement?.id ?? ''");
    return id ? id->get<std::string>() : id.error();
  }

  WebKitWebView* view_ = nullptr;
  GtkSearchBar* bar_ = nullptr;
  GtkEntry* entry_ = nullptr;
  GtkLabel* count_ = nullptr;
};

TEST_F(FindBarTest, FindsCountsMovesAndCloses) {
  ASSERT_TRUE(open_bar());

  gtk_entry_set_text(entry_, "apple");
  ASSERT_TRUE(count_shows("3 matches"));
  ASSERT_TRUE(run_until([&] { return current_match() == "m1"; })) << current_match();

  struct Move {
    const char* name;
    guint key;
    GdkModifierType modifiers;
    const char* match;
  } moves[] = {
      {"Enter", GDK_KEY_Return, kNone, "m2"},
      {"Enter again", GDK_KEY_Return, kNone, "m3"},
      {"Enter wraps round", GDK_KEY_Return, kNone, "m1"},
      {"Shift+Enter wraps back", GDK_KEY_Return, kShift, "m3"},
      {"Shift+F3", GDK_KEY_F3, kShift, "m2"},
      {"F3", GDK_KEY_F3, kNone, "m3"},
      {"Ctrl+Shift+G", GDK_KEY_G, kControlShift, "m2"},
      {"Ctrl+G", GDK_KEY_g, kControl, "m3"},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    press(view_, move.key, move.modifiers);
    EXPECT_TRUE(run_until([&] { return current_match() == move.match; })) << current_match();
  }

  gtk_entry_set_text(entry_, "kiwi");
  EXPECT_TRUE(count_shows("No matches"));
  gtk_entry_set_text(entry_, "pie");
  EXPECT_TRUE(count_shows("1 match"));

  press(view_, GDK_KEY_Escape, kNone);
  EXPECT_TRUE(run_until([&] { return !gtk_search_bar_get_search_mode(bar_); }));
  EXPECT_TRUE(run_until([&] { return gtk_widget_is_focus(GTK_WIDGET(view_)); }));

  // Opened again, it offers the last search to be typed over.
  ASSERT_TRUE(open_bar());
  EXPECT_STREQ(gtk_entry_get_text(entry_), "pie");
  int start = 0, end = 0;
  EXPECT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &start, &end));
  EXPECT_EQ(end - start, 3);
}

TEST_F(FindBarTest, NextFromThePageOpensTheBarAndMovesOnceOpen) {
  press(view_, GDK_KEY_F3, kNone);
  ASSERT_TRUE(run_until([&] { return bar_is_open(); }));
  gtk_entry_set_text(entry_, "apple");
  ASSERT_TRUE(count_shows("3 matches"));
  ASSERT_TRUE(run_until([&] { return current_match() == "m1"; }));
  gtk_widget_grab_focus(GTK_WIDGET(view_));  // back in the page, the bar still open
  press(view_, GDK_KEY_F3, kNone);
  EXPECT_TRUE(run_until([&] { return current_match() == "m2"; })) << current_match();
}

// Closes the print dialog once it is up and says whether it was.
struct PrintDialogWatch {
  bool seen = false;
  guint source = 0;

  PrintDialogWatch() {
    source = g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<PrintDialogWatch*>(data);
          GtkWindow* dialog = window_titled("Print");
          if (!dialog) return G_SOURCE_CONTINUE;
          self->seen = true;
          gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  ~PrintDialogWatch() { g_source_remove(source); }
};

TEST_F(BrowserKeysTest, ControlPAndThePagesPrintOpenThePrintDialog) {
  // The page prints in answer to a key the user presses, as pages offering a
  // print button do; a print from a timer of its own would be refused.
  WebKitWebView* view = open("/print", "Print me",
                             "<p>Something to print</p><script>addEventListener('keydown', e => {"
                             " if (e.key === 'k') window.print(); });</script>");
  {
    PrintDialogWatch watch;
    press(view, GDK_KEY_p, kControl);
    EXPECT_TRUE(run_until([&] { return watch.seen; }));
  }
  // The first dialog gone, so that the watch below sees only the page's.
  ASSERT_TRUE(run_until([] { return window_titled("Print") == nullptr; }));
  {
    PrintDialogWatch watch;
    press(view, GDK_KEY_k, kNone);
    EXPECT_TRUE(run_until([&] { return watch.seen; }));
  }
  // The dialogs are gone and the page is as it was.
  EXPECT_TRUE(run_until([] { return window_titled("Print") == nullptr; }));
  auto title = evaluate(view, "document.title");
  ASSERT_TRUE(title.has_value()) << title.error();
  EXPECT_EQ(*title, "Print me");
}

TEST_F(BrowserKeysTest, APrintRequestHeardBeforeItsReportWaitsForIt) {
  // The engine's request can reach the view ahead of the report the page's
  // call sent before it (seen on a loaded machine); the order played here.
  WebKitWebView* view = open("/print", "Print me", "<p>Something to print</p>");
  std::string origin =
      "https://" + std::string(kServiceHost) + ":" + std::to_string(server().port());
  auto request_print = [&] {
    g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(view);
    gboolean handled = FALSE;
    g_signal_emit_by_name(view, "print", operation, &handled);
    EXPECT_TRUE(handled);
  };
  auto report = [&] {
    WebKitUserMessage* message = webkit_user_message_new(
        platform::kPageActMessage,
        g_variant_new(platform::kPageActFormat, platform::kPageActPrint, origin.c_str(), TRUE));
    g_object_ref_sink(message);
    gboolean handled = FALSE;
    g_signal_emit_by_name(view, "user-message-received", message, &handled);
    g_object_unref(message);
  };
  {
    PrintDialogWatch watch;
    request_print();
    EXPECT_FALSE(watch.seen);
    report();
    EXPECT_TRUE(run_until([&] { return watch.seen; }));
  }
  ASSERT_TRUE(run_until([] { return window_titled("Print") == nullptr; }));
  {
    // A report that comes too late opens nothing.
    PrintDialogWatch watch;
    request_print();
    run_for(std::chrono::seconds(6));
    report();
    EXPECT_FALSE(run_until([&] { return watch.seen; }, std::chrono::seconds(1)));
  }
  {
    // That report stays for the next request a while; this one takes it.
    PrintDialogWatch watch;
    request_print();
  }
  // One left waiting as the view goes, which lets it go.
  request_print();
}

}  // namespace
}  // namespace vibrel::e2e
