#include "platform/gtk/gtk_print.h"

#include <gtk/gtk.h>

#include "platform/gtk/gtk_browser_keys.h"

namespace vibrel::platform {
namespace {

// Returns once the dialog is closed; printing itself goes on in the background.
void run_print_dialog(WebKitWebView* view, WebKitPrintOperation* operation) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  webkit_print_operation_run_dialog(operation, parent);
}

void print_action(GSimpleAction*, GVariant*, gpointer data) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(data);
  g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(view);
  run_print_dialog(view, operation);
}

constexpr GActionEntry kPrintActions[] = {
    {"print", print_action, nullptr, nullptr, nullptr, {}},
};

gboolean on_page_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  run_print_dialog(view, operation);
  return TRUE;
}

}  // namespace

void attach_print(WebKitWebView* view) {
  add_browser_actions(view, kPrintActions);
  g_signal_connect(view, "print", G_CALLBACK(on_page_print), nullptr);
}

}  // namespace vibrel::platform
