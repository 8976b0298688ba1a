// The missing-runtime dialog as the toolkit shows it: title and text naming
// this build's engine, the link handed to the desktop while the dialog stays
// up, OK ending it.

#include "engine/runtime_missing_dialog.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/gtk/make_gtk_platform.h"

namespace vibrel {
namespace {

// Returns a borrowed pointer, valid while the window lives, or null when no visible dialog has
// exactly this title. If several match, the last one in the toolkit's list wins.
GtkWindow* dialog_titled(const char* title) {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* w = windows; w; w = w->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(w->data));
    if (GTK_IS_DIALOG(w->data) && t && std::string(t) == title &&
        gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      found = GTK_WINDOW(w->data);
    }
  }
  // The list itself belongs to the caller, its windows do not, so only the list is freed.
  g_list_free(windows);
  return found;
}

// Walks the widget tree depth first and appends to `out`, which is not cleared. The labels are
// borrowed from the dialog and must not be used after it is destroyed.
void collect_labels(GtkWidget* widget, std::vector<GtkLabel*>& out) {
  if (GTK_IS_LABEL(widget)) out.push_back(GTK_LABEL(widget));
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c; c = c->next) collect_labels(GTK_WIDGET(c->data), out);
    g_list_free(children);
  }
}

// How the user ends the dialog.
enum class Dismiss { Ok, Escape, CloseBox };

// Ends the dialog by one of three routes through the toolkit: the response signal, the key
// binding, or a delete event such as a window manager's close request causes.
void dismiss(GtkWindow* window, Dismiss how) {
  switch (how) {
    case Dismiss::Ok:
      gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
      return;
    case Dismiss::Escape:
      // The dialog's own key binding for Escape, as a key press activates it.
      gtk_bindings_activate(G_OBJECT(window), GDK_KEY_Escape, GdkModifierType(0));
      return;
    case Dismiss::CloseBox: {
      GdkEvent* event = gdk_event_new(GDK_DELETE);
      // gdk_event_free() drops a reference to the event's window, so the event is given one of its
      // own; without it the dialog's window would lose a reference it still needs.
      event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
      event->any.send_event = TRUE;
      gtk_main_do_event(event);
      gdk_event_free(event);
      return;
    }
  }
}

// Shared by the test and its timer callback: `how` goes in, the rest comes out. It lives on the
// test's stack, which holds because show_task_dialog() blocks until the dialog has ended.
struct Observed {
  Dismiss how = Dismiss::Ok;
  std::string label_text;
  bool still_open_after_link = false;
  int links_opened = 0;
  bool dialog_seen = false;
};

class RuntimeMissingDialog : public testing::TestWithParam<Dismiss> {};

TEST_P(RuntimeMissingDialog, ShowsItsTextOpensItsLinkAndEndsAsTheUserChooses) {
  auto platform = platform::make_gtk_platform();
  ASSERT_TRUE(platform->create_event_loop().has_value());
  platform::TaskDialog dialog = runtime_missing_dialog(*platform);
  Observed seen;
  seen.how = GetParam();
  const char* address = kWebKitGtkRuntimeMissing.download_address;
  // Set before the dialog is shown, so that the click made by the timer below is counted here.
  dialog.hyperlink_clicked = [&](const std::string& target) {
    EXPECT_EQ(target, address);
    ++seen.links_opened;
  };

  // Plays the user once the dialog is up: reads it, clicks the link, ends it.
  g_timeout_add(
      200,
      [](gpointer data) -> gboolean {
        auto* seen = static_cast<Observed*>(data);
        GtkWindow* window = dialog_titled("Error");
        // The timer is set before the dialog exists, so it tries again every 200 ms until the
        // dialog is visible.
        if (!window) return G_SOURCE_CONTINUE;
        seen->dialog_seen = true;
        std::vector<GtkLabel*> labels;
        collect_labels(GTK_WIDGET(window), labels);
        for (GtkLabel* label : labels) {
          std::string text = gtk_label_get_text(label);
          // Button labels and the like are passed over; only the text naming the engine is read
          // and clicked.
          if (text.find("WebKitGTK") == std::string::npos) continue;
          seen->label_text = text;
          gboolean handled = FALSE;
          // The signal returns a boolean, so the emission needs a place to put it, though the
          // value is not looked at.
          g_signal_emit_by_name(label, "activate-link", kWebKitGtkRuntimeMissing.download_address,
                                &handled);
        }
        // Looked up afresh before dismissing, so it tells whether the click alone closed the
        // dialog.
        seen->still_open_after_link = dialog_titled("Error") != nullptr;
        dismiss(window, seen->how);
        return G_SOURCE_REMOVE;
      },
      &seen);

  platform->show_task_dialog(dialog);  // returns once the dialog has ended

  EXPECT_TRUE(seen.dialog_seen);
  // Exactly one also means that a single label held the engine's name, as each such label is
  // clicked once.
  EXPECT_EQ(seen.links_opened, 1);
  EXPECT_TRUE(seen.still_open_after_link);
  // The engine this build uses, by name and by its Debian package.
  EXPECT_EQ(seen.label_text,
            std::string("Could not find WebKitGTK 4.1.\n\n"
                        "Make sure the package libwebkit2gtk-4.1-0 is installed or download it "
                        "from ") +
                address +
                "\n\nIt may be installed only in part, without the programs it runs pages in; "
                "installing the package again repairs it.\n");
}

INSTANTIATE_TEST_SUITE_P(, RuntimeMissingDialog,
                         testing::Values(Dismiss::Ok, Dismiss::Escape, Dismiss::CloseBox),
                         [](const auto& info) {
                           switch (info.param) {
                             case Dismiss::Ok:
                               return std::string("Ok");
                             case Dismiss::Escape:
                               return std::string("Escape");
                             case Dismiss::CloseBox:
                               return std::string("CloseBox");
                           }
                           // The cases above cover the three listed values; this return serves an
                           // enum value outside them.
                           return std::string();
                         });

}  // namespace
}  // namespace vibrel
