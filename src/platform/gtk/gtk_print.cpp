/*
 * Opens the print dialog for two kinds of request, which meet in run_print_dialog. The browser
 * action goes there directly, while a page's own request must first be matched with a report of
 * the call and then pass the view's PrintRequests. If the report has not come yet, the operation
 * is kept alive until it does or the wait ends. A newly committed page is announced to the same
 * PrintRequests.
 */
#include "platform/gtk/gtk_print.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "platform/gtk/gtk_browser_keys.h"
#include "platform/gtk/gtk_modal_close_box.h"
#include "platform/gtk/gtk_object_data.h"
#include "platform/gtk/gtk_page_act_reports.h"
#include "platform/print_requests.h"

namespace vibrel::platform {
namespace {

constexpr char kRequestsKey[] = "vibrel-print-requests";

PrintRequests& requests_of(WebKitWebView* view) {
  return object_data<PrintRequests>(view, kRequestsKey);
}

// Returns once the dialog is closed, true when the user chose to print;
// printing itself goes on in the background.
bool run_print_dialog(WebKitWebView* view, WebKitPrintOperation* operation) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // A view that sits in no window gets itself or a plain container as its top widget, so the
  // dialog then runs without a parent.
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  ModalCloseBox close_box(parent);
  bool printed =
      webkit_print_operation_run_dialog(operation, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT;
  close_box.close_if_asked();
  // A window closed during the dialog counts as not printed, whatever the dialog answered.
  return printed && !close_box.asked();
}

void print_action(GSimpleAction*, GVariant*, gpointer data) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(data);
  g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(view);
  run_print_dialog(view, operation);
}

constexpr GActionEntry kPrintActions[] = {
    {"print", print_action, nullptr, nullptr, nullptr, {}},
};

void print_for_page(WebKitWebView* view, WebKitPrintOperation* operation,
                    const PageActReport& report) {
  PrintRequests& requests = requests_of(view);
  if (!requests.may_open(report.user_gesture)) return;
  // Recorded before the dialog runs, because the dialog spins the main loop and a further request
  // can arrive before it returns.
  requests.opened();
  requests.closed(run_print_dialog(view, operation));
}

// TRUE in every case: a refused request prints nothing and shows nothing.
gboolean on_page_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  if (auto report = take_page_act_report(view, PageAct::Print)) {
    print_for_page(view, operation, *report);
    return TRUE;
  }
  // Once the report is here; without one, the request was not the page's own.
  std::shared_ptr<WebKitPrintOperation> held(WEBKIT_PRINT_OPERATION(g_object_ref(operation)),
                                             g_object_unref);
  // The lambda owns a reference to the operation, since the signal's own may be gone once the
  // handler returns.
  await_page_act_report(view, PageAct::Print, [view, held](std::optional<PageActReport> report) {
    if (report) print_for_page(view, held.get(), *report);
  });
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // Only the commit replaces the page; at the earlier load events the old one is still shown.
  if (event == WEBKIT_LOAD_COMMITTED) requests_of(view).page_changed();
}

}  // namespace

void attach_print(WebKitWebView* view) {
  add_browser_actions(view, kPrintActions);
  g_signal_connect(view, "print", G_CALLBACK(on_page_print), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace vibrel::platform
