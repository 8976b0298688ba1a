/*
 * Shows a page's alert, confirm and prompt calls as GTK dialogs and hands the user's answer back
 * to the engine. A call is answered only with a report that the page made it; if none is there
 * yet, the dialog is held open and the page waits. The view's ScriptDialogRun then decides whether
 * to show, to show with an offer to stop, or to refuse, and learns afterwards how the dialog
 * ended. A committed load tells it that the page has changed.
 */
#include "platform/gtk/gtk_script_dialogs.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "platform/gtk/gtk_modal_close_box.h"
#include "platform/gtk/gtk_object_data.h"
#include "platform/gtk/gtk_page_act_reports.h"
#include "platform/script_dialog_run.h"

namespace vibrel::platform {
namespace {

constexpr char kRunKey[] = "vibrel-script-dialog-run";
// Positive, because GTK's own response codes are all negative and the two must not clash.
constexpr int kStopResponse = 1;

ScriptDialogRun& run_of(WebKitWebView* view) { return object_data<ScriptDialogRun>(view, kRunKey); }

// None means the dialog is not handled here, and on_script_dialog then leaves it to the engine.
std::optional<PageAct> act_of(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return PageAct::Alert;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return PageAct::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return PageAct::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      break;
  }
  return std::nullopt;
}

struct Answer {
  bool accepted = false;
  bool stop = false;
  std::string text;  // a prompt's, when accepted
};

// Runs the program's dialog for `dialog` over the view's window.
Answer ask_user(WebKitWebView* view, WebKitScriptDialog* dialog, PageAct act,
                const std::string& origin, bool offer_stop) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  // The page's message goes in as an argument to "%s", so a percent sign in it stays text and is
  // not read as a format.
  GtkWidget* box = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_OTHER,
      GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), script_dialog_title(origin).c_str());
  GtkWidget* entry = nullptr;
  if (act == PageAct::Prompt) {
    entry = gtk_entry_new();
    const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
    gtk_entry_set_text(GTK_ENTRY(entry), text ? text : "");
    // Enter in the field then activates the default response, which is OK.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))),
                      entry);
    gtk_widget_show(entry);
  }
  if (offer_stop) {
    gtk_dialog_add_button(GTK_DIALOG(box), "_Stop this page's dialogs", kStopResponse);
  }
  if (act != PageAct::Alert) gtk_dialog_add_button(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(box), "_OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);

  ModalCloseBox close_box(parent);
  int response = gtk_dialog_run(GTK_DIALOG(box));
  // Closing the box by Escape or its title bar gives neither response, so both flags stay false
  // and the page gets the same answer as for Cancel.
  Answer answer{response == GTK_RESPONSE_OK, response == kStopResponse, {}};
  // Read before the box is destroyed, since the entry is its child and goes with it.
  if (answer.accepted && entry) answer.text = gtk_entry_get_text(GTK_ENTRY(entry));
  gtk_widget_destroy(box);
  // Comes after the box is gone, so that the parent window is not closed under a dialog still
  // standing.
  close_box.close_if_asked();
  return answer;
}

// Shows the program's dialog for the page's own call and sets the page's
// answer; a refusal leaves the dialog's own answer: confirm false, prompt null.
void answer_page(WebKitWebView* view, WebKitScriptDialog* dialog, PageAct act,
                 const PageActReport& report) {
  ScriptDialogRun& run = run_of(view);
  // Each verdict that shows a dialog is followed by closed below, with the time and whether the
  // user chose to stop; a refusal returns before that.
  ScriptDialogRun::Verdict verdict = run.opening(ScriptDialogRun::Clock::now());
  if (verdict == ScriptDialogRun::Verdict::Refuse) return;
  Answer answer = ask_user(view, dialog, act, report.origin,
                           verdict == ScriptDialogRun::Verdict::ShowWithStopOffer);
  run.closed(ScriptDialogRun::Clock::now(), answer.stop);
  // A confirm is set either way, but a prompt only when accepted. An empty field confirmed with OK
  // therefore gives the page an empty string, while Cancel leaves it null.
  if (answer.accepted && act == PageAct::Confirm) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  } else if (act == PageAct::Confirm) {
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  } else if (answer.accepted && act == PageAct::Prompt) {
    webkit_script_dialog_prompt_set_text(dialog, answer.text.c_str());
  }
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  auto act = act_of(webkit_script_dialog_get_dialog_type(dialog));
  if (!act) return FALSE;  // the engine's own leave-page confirmation
  // A report already here lets the answer be set before the handler returns, so no reference to
  // the dialog is needed.
  if (auto report = take_page_act_report(view, *act)) {
    answer_page(view, dialog, *act, *report);
    return TRUE;
  }
  // The page waits for the answer, which is given once the report is here;
  // without one, the call was not the page's own and is refused.
  std::shared_ptr<WebKitScriptDialog> held(webkit_script_dialog_ref(dialog),
                                           webkit_script_dialog_unref);
  await_page_act_report(view, *act, [view, held, act](std::optional<PageActReport> report) {
    if (report) answer_page(view, held.get(), *act, *report);
    // Runs with or without a report, since the page's script stays blocked until the dialog is
    // closed. Any answer must be set before this.
    webkit_script_dialog_close(held.get());
  });
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // Waits for the commit, as until then the old page can still open dialogs that belong to its own
  // run.
  if (event == WEBKIT_LOAD_COMMITTED) run_of(view).page_changed();
}

}  // namespace

void attach_script_dialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace vibrel::platform
