#include "platform/gtk/gtk_view_box.h"

#include <initializer_list>

namespace vibrel::platform {
namespace {

constexpr char kBoxKey[] = "vibrel-view-box";
constexpr char kFindBarSlotKey[] = "vibrel-find-bar-slot";
constexpr char kPromptBarKey[] = "vibrel-prompt-bar";
constexpr char kOverlayKey[] = "vibrel-overlay";

GtkWidget* part(WebKitWebView* view, const char* key) {
  return GTK_WIDGET(g_object_get_data(G_OBJECT(view), key));
}

GtkWidget* vertical_box() { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

void forget_parts(WebKitWebView* view) {
  for (const char* key : {kBoxKey, kFindBarSlotKey, kPromptBarKey, kOverlayKey}) {
    g_object_set_data(G_OBJECT(view), key, nullptr);
  }
}

// The window may take the box down with it (its close box) while the view,
// which its owner holds a reference to, lives on.
void on_box_destroyed(GtkWidget*, gpointer view) { forget_parts(WEBKIT_WEB_VIEW(view)); }

}  // namespace

void place_in_view_box(GtkContainer* container, WebKitWebView* view) {
  GtkWidget* box = vertical_box();
  GtkWidget* find_bar_slot = vertical_box();
  GtkWidget* prompt_bar = vertical_box();
  GtkWidget* overlay = gtk_overlay_new();

  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  gtk_box_pack_start(GTK_BOX(box), find_bar_slot, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), prompt_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), overlay, TRUE, TRUE, 0);

  // Plain pointers: every part lives as long as the box, and they are
  // forgotten when the box goes, however it goes.
  g_object_set_data(G_OBJECT(view), kBoxKey, box);
  g_object_set_data(G_OBJECT(view), kFindBarSlotKey, find_bar_slot);
  g_object_set_data(G_OBJECT(view), kPromptBarKey, prompt_bar);
  g_object_set_data(G_OBJECT(view), kOverlayKey, overlay);

  g_signal_connect(box, "destroy", G_CALLBACK(on_box_destroyed), view);
  gtk_container_add(container, box);
  gtk_widget_show_all(box);
}

void destroy_view_box(WebKitWebView* view) {
  if (GtkWidget* box = part(view, kBoxKey)) gtk_widget_destroy(box);
}

GtkWidget* view_box_of(WebKitWebView* view) { return part(view, kBoxKey); }

GtkBox* find_bar_slot_of(WebKitWebView* view) { return GTK_BOX(part(view, kFindBarSlotKey)); }

GtkBox* prompt_bar_of(WebKitWebView* view) { return GTK_BOX(part(view, kPromptBarKey)); }

GtkOverlay* overlay_of(WebKitWebView* view) { return GTK_OVERLAY(part(view, kOverlayKey)); }

}  // namespace vibrel::platform
