/*
 * Shows the remembered answers in a dialog with one row each, and passes every choice made in a
 * row straight on to the handlers. The handlers sit in a shared pointer kept on the view, and each
 * row's combo box holds its own copy of that pointer. The rows are read once, when the dialog is
 * built, so later changes made elsewhere show up only after it is closed and opened again. The
 * browser action and the context menu item lead to the same open_list, which keeps the dialog's
 * pointer on the view while it is open.
 */
#include "platform/gtk/gtk_site_permission_list.h"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "platform/gtk/gtk_browser_keys.h"
#include "platform/gtk/gtk_guard.h"
#include "platform/site_permission_list_texts.h"

namespace vibrel::platform {
namespace {

constexpr char kHandlersKey[] = "vibrel-site-permission-list-handlers";
// Holds a borrowed pointer to the open dialog, unlike the handlers' key, whose value is deleted
// with the view.
constexpr char kListKey[] = "vibrel-site-permission-list";
constexpr char kIdKey[] = "vibrel-remembered-answer-id";

// The choices of each row, by the id its combo box gives them.
constexpr char kAllowId[] = "allow";
constexpr char kBlockId[] = "block";
constexpr char kAskId[] = "ask";

using Handlers = std::shared_ptr<const SitePermissionListHandlers>;

// Dereferences the stored pointer without a check, so it may run only after
// attach_site_permission_list has set it.
const Handlers& handlers_of(WebKitWebView* view) {
  return *static_cast<Handlers*>(g_object_get_data(G_OBJECT(view), kHandlersKey));
}

// Gives an empty list when the handler is unset, which also keeps the item out of the context
// menu.
std::vector<RememberedSitePermission> remembered(const Handlers& handlers) {
  std::vector<RememberedSitePermission> out;
  if (handlers->remembered)
    guarded("the remembered site permissions", [&] { out = handlers->remembered(); });
  return out;
}

// A choice in a row's combo box: the change goes to the handler, and a
// forgotten answer leaves the list.
void on_choice_changed(GtkComboBox* choice, gpointer data) {
  const Handlers& handlers = *static_cast<Handlers*>(data);
  const char* chosen = gtk_combo_box_get_active_id(choice);
  auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(choice), kIdKey));
  if (!chosen || !id || !handlers->change) return;
  // An id that is neither "allow" nor "block" counts as forgetting, so a further choice in
  // answer_row would need its own case here.
  RememberedChange change = g_str_equal(chosen, kAllowId)   ? RememberedChange::Allow
                            : g_str_equal(chosen, kBlockId) ? RememberedChange::Block
                                                            : RememberedChange::Forget;
  guarded("changing a remembered site permission", [&] { handlers->change(id, change); });
  // After Allow or Block the row stays, since its combo box already shows the new answer.
  if (change != RememberedChange::Forget) return;
  // Not while the combo box is still busy with the choice.
  GtkWidget* row = gtk_widget_get_ancestor(GTK_WIDGET(choice), GTK_TYPE_LIST_BOX_ROW);
  if (!row) return;
  // The idle source holds its own reference to the row, so the pointer stays valid even if the
  // dialog is closed before the source runs. The reference is released when the source is removed.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer row) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(row));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(row), g_object_unref);
}

GtkWidget* answer_row(const RememberedSitePermission& answer, const Handlers& handlers) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* site = gtk_label_new(answer.site.c_str());
  gtk_label_set_xalign(GTK_LABEL(site), 0);
  gtk_label_set_selectable(GTK_LABEL(site), TRUE);
  GtkWidget* subject = gtk_label_new(answer.subject.c_str());
  gtk_label_set_xalign(GTK_LABEL(subject), 0);
  gtk_label_set_line_wrap(GTK_LABEL(subject), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(subject), "dim-label");
  gtk_box_pack_start(GTK_BOX(text), site, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(text), subject, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);

  GtkWidget* choice = gtk_combo_box_text_new();
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(choice), kAllowId, "Allow");
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(choice), kBlockId, "Block");
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(choice), kAskId, "Ask next time");
  // Set before "changed" is connected below; otherwise filling in the current answer would be
  // reported to the handler as a choice of the user.
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(choice), answer.allowed ? kAllowId : kBlockId);
  gtk_widget_set_valign(choice, GTK_ALIGN_CENTER);
  // A copy owned by the combo box, because `answer` lives in a temporary list that is gone once
  // new_list has built its rows.
  g_object_set_data_full(G_OBJECT(choice), kIdKey, g_strdup(answer.id.c_str()), g_free);
  // The signal's data is a heap copy of the shared pointer, deleted with the connection. A row can
  // therefore still reach the handlers if the view has already let go of its own copy.
  g_signal_connect_data(
      choice, "changed", G_CALLBACK(on_choice_changed), new Handlers(handlers),
      [](gpointer data, GClosure*) { delete static_cast<Handlers*>(data); }, GConnectFlags(0));
  gtk_box_pack_end(GTK_BOX(box), choice, FALSE, FALSE, 0);
  return box;
}

GtkWidget* new_list(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a view outside a window, gtk_widget_get_toplevel returns a widget that is no window, so
  // the dialog then gets no parent.
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      kSitePermissionListTitle, gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr,
      GTK_DIALOG_DESTROY_WITH_PARENT, "_Close", GTK_RESPONSE_CLOSE, nullptr);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 480, 360);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 12);
  GtkWidget* intro = gtk_label_new(kSitePermissionListIntro);
  gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
  gtk_label_set_xalign(GTK_LABEL(intro), 0);
  gtk_box_pack_start(GTK_BOX(content), intro, FALSE, FALSE, 0);

  GtkWidget* list = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_NONE);
  GtkWidget* empty = gtk_label_new(kNoRememberedAnswers);
  gtk_widget_set_margin_top(empty, 12);
  gtk_widget_set_margin_bottom(empty, 12);
  // The placeholder is not an ordinary child of the list box, so the gtk_widget_show_all below
  // does not reach it.
  gtk_widget_show(empty);
  gtk_list_box_set_placeholder(GTK_LIST_BOX(list), empty);
  const Handlers& handlers = handlers_of(view);
  for (const RememberedSitePermission& answer : remembered(handlers)) {
    gtk_container_add(GTK_CONTAINER(list), answer_row(answer, handlers));
  }
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scrolled), list);
  gtk_box_pack_start(GTK_BOX(content), scrolled, TRUE, TRUE, 0);
  // Shows the contents only; the dialog itself appears through gtk_window_present in open_list.
  gtk_widget_show_all(content);
  return dialog;
}

void open_list(GSimpleAction*, GVariant*, gpointer data) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(data);
  auto* open = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), kListKey));
  if (!open) {
    open = new_list(view);
    // Forgotten by the view once it is closed.
    g_object_set_data(G_OBJECT(view), kListKey, open);
    // Tied to the view's lifetime, so a dialog that outlasts the view does not write to a freed
    // object.
    g_signal_connect_object(open, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer view) {
                              g_object_set_data(G_OBJECT(view), kListKey, nullptr);
                            }),
                            view, GConnectFlags(0));
  }
  gtk_window_present(GTK_WINDOW(open));
}

constexpr GActionEntry kListActions[] = {
    {"site-permissions", open_list, nullptr, nullptr, nullptr, {}},
};

// The item goes last, after the engine's own, while there is something to change.
gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult*, gpointer) {
  // Asks the handler anew for each menu. Returning FALSE, here and at the end, lets the engine
  // show its menu, with or without the added item.
  if (remembered(handlers_of(view)).empty()) return FALSE;
  GAction* action =
      g_action_map_lookup_action(G_ACTION_MAP(browser_actions_of(view)), "site-permissions");
  if (!action) return FALSE;
  webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  webkit_context_menu_append(
      menu, webkit_context_menu_item_new_from_gaction(action, "Site Permissions…", nullptr));
  return FALSE;
}

}  // namespace

void attach_site_permission_list(WebKitWebView* view, SitePermissionListHandlers handlers) {
  // The handlers are stored before the action and the signal are connected, since both lead to
  // handlers_of.
  g_object_set_data_full(
      G_OBJECT(view), kHandlersKey,
      new Handlers(std::make_shared<const SitePermissionListHandlers>(std::move(handlers))),
      [](gpointer data) { delete static_cast<Handlers*>(data); });
  add_browser_actions(view, kListActions);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace vibrel::platform
