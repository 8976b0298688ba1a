/*
 * Searches a web view's page from a bar that is built on first use and kept as the view's object
 * data. The actions and the entry's signals all go through find_bar_of into open, move or search,
 * which drive WebKit's find controller. The controller answers later through its own signals, and
 * show_count puts the result in the label. Closing the bar, however it happens, arrives as a
 * change of its search mode, where the search is ended and the label cleared.
 */
#include "platform/gtk/gtk_find_bar.h"

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/gtk_browser_keys.h"
#include "platform/gtk/gtk_view_box.h"

namespace vibrel::platform {
namespace {

constexpr char kFindBarKey[] = "vibrel-find-bar";
constexpr char kNoMatches[] = "No matches";
constexpr char kOneMatch[] = "1 match";
constexpr char kMatches[] = "%u matches";
constexpr auto kFindOptions =
    static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);

// Holds its widgets for as long as the view lives: the finder may still
// report after the window has taken the bar down.
struct FindBar {
  WebKitWebView* view = nullptr;
  WebKitFindController* finder = nullptr;
  // New widgets start with a floating reference; sinking it makes the reference this struct's own,
  // which the destructor gives back. The view and the finder are only borrowed.
  GtkSearchBar* bar = GTK_SEARCH_BAR(g_object_ref_sink(gtk_search_bar_new()));
  GtkEntry* entry = GTK_ENTRY(g_object_ref_sink(gtk_search_entry_new()));
  GtkLabel* count = GTK_LABEL(g_object_ref_sink(gtk_label_new("")));
  // The bar empties its entry when it closes; this is offered again on the
  // next opening.
  std::string last_search;

  FindBar(WebKitWebView* view, WebKitFindController* finder) : view(view), finder(finder) {}
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;
  ~FindBar() {
    g_object_unref(count);
    g_object_unref(entry);
    g_object_unref(bar);
  }
};

// Declared ahead because the two need each other: find_bar_of builds the bar, and the handlers
// that building connects call find_bar_of.
FindBar& build_find_bar(WebKitWebView* view);

// Built the first time it is wanted: most runs never search, and the window
// comes up sooner without it.
FindBar& find_bar_of(gpointer view) {
  if (auto* find = static_cast<FindBar*>(g_object_get_data(G_OBJECT(view), kFindBarKey))) {
    return *find;
  }
  return build_find_bar(WEBKIT_WEB_VIEW(view));
}

bool is_open(const FindBar& find) { return gtk_search_bar_get_search_mode(find.bar); }

// 0 gives "No matches", 1 gives "1 match" and 7 gives "7 matches"; a failed search comes here as
// 0.
void show_count(FindBar& find, guint matches) {
  if (matches == 0) {
    gtk_label_set_text(find.count, kNoMatches);
  } else if (matches == 1) {
    gtk_label_set_text(find.count, kOneMatch);
  } else {
    g_autofree gchar* text = g_strdup_printf(kMatches, matches);
    gtk_label_set_text(find.count, text);
  }
}

// Searches for the entry's text afresh, from the top of the page.
void search(FindBar& find) {
  const gchar* text = gtk_entry_get_text(find.entry);
  // An emptied entry ends the search but leaves last_search alone. The bar empties the entry on
  // closing, so clearing it here would leave open nothing to offer.
  if (!text || !*text) {
    webkit_find_controller_search_finish(find.finder);
    gtk_label_set_text(find.count, "");
    return;
  }
  find.last_search = text;
  // G_MAXUINT puts no practical limit on the matches, so the count shown is not cut short.
  webkit_find_controller_search(find.finder, text, kFindOptions, G_MAXUINT);
}

enum class Direction { Next, Previous };

void move(FindBar& find, Direction direction) {
  // On a closed bar the first press only opens it and moves nowhere.
  if (!is_open(find)) {
    gtk_search_bar_set_search_mode(find.bar, TRUE);
    return;
  }
  // The entry reports a change only after a pause in typing; a move right
  // after typing searches for what is typed now.
  const gchar* text = gtk_entry_get_text(find.entry);
  if (!text || !*text) return;
  // With "cats" typed while the finder still has "cat", this starts a new search instead of
  // stepping; the next press finds both equal and steps. Before the first search the finder's text
  // may be null, which g_strcmp0 treats as different.
  if (g_strcmp0(webkit_find_controller_get_search_text(find.finder), text) != 0) {
    search(find);
  } else if (direction == Direction::Next) {
    webkit_find_controller_search_next(find.finder);
  } else {
    webkit_find_controller_search_previous(find.finder);
  }
}

void open(FindBar& find) {
  gtk_search_bar_set_search_mode(find.bar, TRUE);
  // Text already in the entry is kept. Putting the last search back makes the entry report a
  // change, and that runs the search again.
  if (!*gtk_entry_get_text(find.entry) && !find.last_search.empty()) {
    gtk_entry_set_text(find.entry, find.last_search.c_str());
  }
  gtk_widget_grab_focus(GTK_WIDGET(find.entry));
  // Selects everything, so that typing replaces the offered text.
  gtk_editable_select_region(GTK_EDITABLE(find.entry), 0, -1);
}

void find_action(GSimpleAction*, GVariant*, gpointer view) { open(find_bar_of(view)); }
void find_next_action(GSimpleAction*, GVariant*, gpointer view) {
  move(find_bar_of(view), Direction::Next);
}
void find_previous_action(GSimpleAction*, GVariant*, gpointer view) {
  move(find_bar_of(view), Direction::Previous);
}

constexpr GActionEntry kFindActions[] = {
    {"find", find_action, nullptr, nullptr, nullptr, {}},
    {"find-next", find_next_action, nullptr, nullptr, nullptr, {}},
    {"find-previous", find_previous_action, nullptr, nullptr, nullptr, {}},
};

void on_search_changed(GtkSearchEntry*, gpointer view) { search(find_bar_of(view)); }
void on_next_match(GtkSearchEntry*, gpointer view) { move(find_bar_of(view), Direction::Next); }
void on_previous_match(GtkSearchEntry*, gpointer view) {
  move(find_bar_of(view), Direction::Previous);
}

// Enter and Shift+Enter in the entry; its own "activate" knows no Shift.
gboolean on_entry_key(GtkWidget*, GdkEventKey* event, gpointer view) {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter &&
      event->keyval != GDK_KEY_ISO_Enter) {
    return FALSE;
  }
  // The mask drops Caps Lock and Num Lock, so Shift+Enter counts with either of them on. Shift
  // must be the only modifier left: Ctrl+Shift+Enter moves to the next match.
  bool shift = (event->state & gtk_accelerator_get_default_mod_mask()) == GDK_SHIFT_MASK;
  move(find_bar_of(view), shift ? Direction::Previous : Direction::Next);
  return TRUE;
}

void on_found(WebKitFindController*, guint matches, gpointer view) {
  show_count(find_bar_of(view), matches);
}
void on_not_found(WebKitFindController*, gpointer view) { show_count(find_bar_of(view), 0); }

// Closing (Esc, the close button) clears the marks and hands the keys back
// to the page.
void on_mode_changed(GObject*, GParamSpec*, gpointer view) {
  FindBar& find = find_bar_of(view);
  // The notification comes for opening as well as closing; only closing has anything to undo.
  if (is_open(find)) return;
  webkit_find_controller_search_finish(find.finder);
  gtk_label_set_text(find.count, "");
  gtk_widget_grab_focus(GTK_WIDGET(find.view));
}

FindBar& build_find_bar(WebKitWebView* view) {
  auto* find = new FindBar(view, webkit_web_view_get_find_controller(view));
  // Stored before any handler is connected, so that find_bar_of in a handler finds this bar and
  // does not build a second one. The view owns it from here on.
  g_object_set_data_full(G_OBJECT(view), kFindBarKey, find,
                         [](gpointer data) { delete static_cast<FindBar*>(data); });

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(row), GTK_WIDGET(find->entry), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), GTK_WIDGET(find->count), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(find->bar), row);
  // The entry sits in a box, not directly in the bar, so the bar has to be told which entry it
  // opens with and empties.
  gtk_search_bar_connect_entry(find->bar, find->entry);
  gtk_search_bar_set_show_close_button(find->bar, TRUE);
  if (GtkBox* slot = find_bar_slot_of(view)) {
    gtk_box_pack_start(slot, GTK_WIDGET(find->bar), FALSE, FALSE, 0);
  }
  // This makes the widgets visible within the bar; the bar stays folded until its search mode is
  // turned on.
  gtk_widget_show_all(GTK_WIDGET(find->bar));

  g_signal_connect(find->entry, "search-changed", G_CALLBACK(on_search_changed), view);
  g_signal_connect(find->entry, "next-match", G_CALLBACK(on_next_match), view);
  g_signal_connect(find->entry, "previous-match", G_CALLBACK(on_previous_match), view);
  g_signal_connect(find->entry, "key-press-event", G_CALLBACK(on_entry_key), view);
  g_signal_connect(find->bar, "notify::search-mode-enabled", G_CALLBACK(on_mode_changed), view);
  // Tied to the view's lifetime: once the view is gone the handler is dropped, and a late report
  // cannot reach it.
  g_signal_connect_object(find->finder, "found-text", G_CALLBACK(on_found), view, GConnectFlags(0));
  g_signal_connect_object(find->finder, "failed-to-find-text", G_CALLBACK(on_not_found), view,
                          GConnectFlags(0));
  return *find;
}

}  // namespace

void attach_find_bar(WebKitWebView* view) { add_browser_actions(view, kFindActions); }

}  // namespace vibrel::platform
