#include "platform/gtk/gtk_browser_keys.h"

#include <gtk/gtk.h>

#include <array>
#include <vector>

#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_view_box.h"

namespace vibrel::platform {
namespace {

constexpr char kActionsKey[] = "vibrel-browser-actions";
constexpr char kGroupPrefix[] = "browser";

// Every key and mouse button of the browser, by the action it does. Zoom,
// F12 and Ctrl+Shift+I are deliberately absent.
struct Binding {
  const char* action;
  std::array<const char*, 3> accelerators;  // gtk_accelerator_parse form
  guint mouse_button = 0;                   // GDK's number, 0 for none
  // Taken before the page sees it. The engine keeps Alt with the arrows for
  // itself and never lets them go, so history moves come first, as the mouse
  // buttons do.
  bool before_page = false;
};
constexpr Binding kBindings[] = {
    {"reload", {"F5", "<Control>r", "XF86Reload"}},
    {"reload-bypassing-cache", {"<Control>F5", "<Control><Shift>r"}},
    {"stop", {"Escape"}},
    {"go-back", {"<Alt>Left", "XF86Back"}, 8, true},
    {"go-forward", {"<Alt>Right", "XF86Forward"}, 9, true},
    {"find", {"<Control>f"}},
    {"find-next", {"F3", "<Control>g"}},
    {"find-previous", {"<Shift>F3", "<Control><Shift>g"}},
    {"print", {"<Control>p"}},
    // To a site permission prompt and back; the page cannot keep it.
    {"focus-prompt", {"F6"}, 0, true},
    // The remembered answers to sites' permission requests (page info).
    {"site-permissions", {"<Control>i"}},
};

WebKitWebView* view_of(gpointer data) { return WEBKIT_WEB_VIEW(data); }

void reload(GSimpleAction*, GVariant*, gpointer view) { webkit_web_view_reload(view_of(view)); }
void reload_bypassing_cache(GSimpleAction*, GVariant*, gpointer view) {
  webkit_web_view_reload_bypass_cache(view_of(view));
}
void stop(GSimpleAction*, GVariant*, gpointer view) { webkit_web_view_stop_loading(view_of(view)); }
void go_back(GSimpleAction*, GVariant*, gpointer view) { webkit_web_view_go_back(view_of(view)); }
void go_forward(GSimpleAction*, GVariant*, gpointer view) {
  webkit_web_view_go_forward(view_of(view));
}

constexpr GActionEntry kNavigationActions[] = {
    {"reload", reload, nullptr, nullptr, nullptr, {}},
    {"reload-bypassing-cache", reload_bypassing_cache, nullptr, nullptr, nullptr, {}},
    {"stop", stop, nullptr, nullptr, nullptr, {}},
    {"go-back", go_back, nullptr, nullptr, nullptr, {}},
    {"go-forward", go_forward, nullptr, nullptr, nullptr, {}},
};

void set_enabled(WebKitWebView* view, const char* name, bool enabled) {
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(browser_actions_of(view)), name);
  if (action) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
}

// Stop, back and forward are enabled only when they would do something, so
// that their keys reach the page otherwise.
void update_navigation_actions(WebKitWebView* view) {
  set_enabled(view, "stop", webkit_web_view_is_loading(view));
  set_enabled(view, "go-back", webkit_web_view_can_go_back(view));
  set_enabled(view, "go-forward", webkit_web_view_can_go_forward(view));
}

void on_loading_changed(GObject*, GParamSpec*, gpointer view) {
  update_navigation_actions(view_of(view));
}
void on_history_changed(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                        gpointer view) {
  update_navigation_actions(view_of(view));
}

// Runs the action if it is there and enabled; says whether it ran.
bool activate(WebKitWebView* view, const char* name) {
  GActionGroup* group = browser_actions_of(view);
  if (!group || !g_action_group_has_action(group, name) ||
      !g_action_group_get_action_enabled(group, name)) {
    return false;
  }
  guarded(name, [&] { g_action_group_activate_action(group, name, nullptr); });
  return true;
}

// One accelerator of the table in the form key presses come in.
struct Accelerator {
  guint key = 0;
  GdkModifierType state{};
  const Binding* binding = nullptr;
};

// The table's accelerators, parsed once, at the first key press.
const std::vector<Accelerator>& accelerators() {
  static const std::vector<Accelerator> parsed = [] {
    std::vector<Accelerator> out;
    for (const Binding& binding : kBindings) {
      for (const char* text : binding.accelerators) {
        if (!text) continue;
        Accelerator accelerator{.binding = &binding};
        gtk_accelerator_parse(text, &accelerator.key, &accelerator.state);
        out.push_back(accelerator);
      }
    }
    return out;
  }();
  return parsed;
}

const Binding* binding_for_key(const GdkEventKey* event) {
  GdkModifierType mask = gtk_accelerator_get_default_mod_mask();
  guint key = gdk_keyval_to_lower(event->keyval);
  auto state = static_cast<GdkModifierType>(event->state & mask);
  for (const Accelerator& accelerator : accelerators()) {
    if (accelerator.key == key && accelerator.state == state) return accelerator.binding;
  }
  return nullptr;
}

const char* action_for_button(guint button) {
  for (const Binding& binding : kBindings) {
    if (binding.mouse_button != 0 && binding.mouse_button == button) return binding.action;
  }
  return nullptr;
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer view) {
  const Binding* binding = binding_for_key(event);
  return binding && activate(view_of(view), binding->action);
}

gboolean on_key_press_before_page(GtkWidget*, GdkEventKey* event, gpointer view) {
  const Binding* binding = binding_for_key(event);
  return binding && binding->before_page && activate(view_of(view), binding->action);
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer view) {
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  const char* action = action_for_button(event->button);
  return action && activate(view_of(view), action);
}

}  // namespace

void attach_browser_keys(WebKitWebView* view) {
  GSimpleActionGroup* group = g_simple_action_group_new();
  g_object_set_data_full(G_OBJECT(view), kActionsKey, group, g_object_unref);
  gtk_widget_insert_action_group(view_box_of(view), kGroupPrefix, G_ACTION_GROUP(group));
  add_browser_actions(view, kNavigationActions);
  update_navigation_actions(view);

  g_signal_connect_object(view, "notify::is-loading", G_CALLBACK(on_loading_changed), view,
                          GConnectFlags(0));
  g_signal_connect_object(webkit_web_view_get_back_forward_list(view), "changed",
                          G_CALLBACK(on_history_changed), view, GConnectFlags(0));
  // Keys bubble up to the box from whatever has the focus inside it, once the
  // page (which is asked first) has let them go.
  g_signal_connect_object(view_box_of(view), "key-press-event", G_CALLBACK(on_key_press), view,
                          GConnectFlags(0));
  // Before the engine's own handlers, which would give these to the page.
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press_before_page), view);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), view);
}

void add_browser_actions(WebKitWebView* view, std::span<const GActionEntry> actions) {
  g_action_map_add_action_entries(G_ACTION_MAP(browser_actions_of(view)), actions.data(),
                                  static_cast<gint>(actions.size()), view);
}

GActionGroup* browser_actions_of(WebKitWebView* view) {
  return G_ACTION_GROUP(g_object_get_data(G_OBJECT(view), kActionsKey));
}

}  // namespace vibrel::platform
