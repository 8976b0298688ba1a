// A task dialog shown as a GTK message dialog. Its anchor markup becomes a
// GTK link; activating the link calls the dialog's hyperlink handler and
// leaves the dialog open.

#include <gtk/gtk.h>

#include <regex>

#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_platform.h"

namespace vibrel::platform {
namespace {

// Escapes the text for Pango and turns <A HREF="x">y</A> into <a href="x">y</a>.
std::string to_markup(const std::string& content) {
  static const std::regex anchor(R"re(<A HREF="([^"]*)">([^<]*)</A>)re", std::regex::icase);
  std::string out;
  auto escape = [](const std::string& text) {
    g_autofree gchar* escaped = g_markup_escape_text(text.c_str(), -1);
    return std::string(escaped);
  };
  auto begin = std::sregex_iterator(content.begin(), content.end(), anchor);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    out += escape(content.substr(last, it->position() - last));
    out += "<a href=\"" + escape((*it)[1]) + "\">" + escape((*it)[2]) + "</a>";
    last = it->position() + it->length();
  }
  out += escape(content.substr(last));
  return out;
}

GtkMessageType message_type(TaskDialogIcon icon) {
  switch (icon) {
    case TaskDialogIcon::Error:
      return GTK_MESSAGE_ERROR;
    case TaskDialogIcon::Warning:
      return GTK_MESSAGE_WARNING;
    case TaskDialogIcon::Information:
      return GTK_MESSAGE_INFO;
    case TaskDialogIcon::None:
      break;
  }
  return GTK_MESSAGE_OTHER;
}

gboolean on_link(GtkLabel*, const gchar* uri, gpointer data) {
  const auto* dialog = static_cast<const TaskDialog*>(data);
  guarded("the dialog's link", [&] {
    if (dialog->hyperlink_clicked) dialog->hyperlink_clicked(uri);
  });
  return TRUE;  // handled: GTK must not open it a second time
}

}  // namespace

void GtkPlatform::show_task_dialog(const TaskDialog& dialog) {
  GtkWidget* widget =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, message_type(dialog.icon),
                             dialog.ok_button ? GTK_BUTTONS_OK : GTK_BUTTONS_NONE, nullptr);
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget));
  GtkWidget* label = gtk_label_new(nullptr);
  if (dialog.enable_hyperlinks) {
    gtk_label_set_markup(GTK_LABEL(label), to_markup(dialog.content).c_str());
    g_signal_connect(label, "activate-link", G_CALLBACK(on_link), const_cast<TaskDialog*>(&dialog));
  } else {
    gtk_label_set_text(GTK_LABEL(label), dialog.content.c_str());
  }
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(area), label, FALSE, FALSE, 0);
  gtk_widget_show(label);
  if (!dialog.allow_cancellation) gtk_window_set_deletable(GTK_WINDOW(widget), FALSE);
  // Escape and the close box answer GTK_RESPONSE_DELETE_EVENT; OK answers OK.
  // The answer itself is not needed.
  gtk_dialog_run(GTK_DIALOG(widget));
  gtk_widget_destroy(widget);
}

}  // namespace vibrel::platform
