// The download notice in the real engine: a download the user clicked is
// announced in a bar inside the window, naming the file and its folder, and
// the bar's "Show in folder" hands the file to the desktop once; the
// keyboard stays with the page throughout; a notice left alone goes by itself.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

#include "click.h"
#include "engine_test.h"
#include "load_watcher.h"
#include "main_loop.h"
#include "navigation/show_in_folder.h"
#include "page_script.h"
#include "platform/gtk/gtk_view_box.h"
#include "shell_recorder.h"
#include "temp_folder.h"
#include "test_hosts.h"

namespace vibrel::e2e {
namespace {

namespace fs = std::filesystem;

TestResponse attachment(const std::string& name) {
  TestResponse response;
  response.content_type = "application/pdf";
  response.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + "\"");
  response.body = "%PDF-1.4 a report";
  return response;
}

// The widgets of the notice up in the view's prompt bar, if one is.
struct NoticeWidgets {
  GtkWidget* bar = nullptr;
  std::string text;
  GtkWidget* show_in_folder = nullptr;
};

void find_in(GtkWidget* widget, NoticeWidgets& found) {
  if (GTK_IS_INFO_BAR(widget)) found.bar = widget;
  if (GTK_IS_LABEL(widget)) found.text = gtk_label_get_text(GTK_LABEL(widget));
  if (GTK_IS_BUTTON(widget) && gtk_widget_get_visible(widget) &&
      g_strcmp0(gtk_button_get_label(GTK_BUTTON(widget)), "Show in folder") == 0) {
    found.show_in_folder = widget;
  }
  if (GTK_IS_CONTAINER(widget) && !GTK_IS_BUTTON(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child; child = child->next) {
      find_in(GTK_WIDGET(child->data), found);
    }
    g_list_free(children);
  }
}

class DownloadNoticeTest : public EngineTest {
 protected:
  WebKitWebView* open(const std::string& url, fs::path folder) {
    platform::WebViewHandlers handlers;
    handlers.navigation_starting = [](const platform::NavigationRequest&) { return true; };
    handlers.download_starting = [folder](const platform::DownloadRequest& request) {
      return platform::DownloadDecision{
          .allow = true, .path = (folder / fs::path(request.proposed_path).filename()).string()};
    };
    // As the program hands them over: the page's show_in_folder road.
    handlers.show_downloads_in_folder = [this](std::vector<std::string> paths) {
      if (auto shown = show_in_folder(shell_, paths); !shown)
        shown_errors_.push_back(shown.error());
    };
    view_ = webkit_view(open_web_view(url, std::move(handlers)));
    return view_;
  }

  NoticeWidgets notice() {
    NoticeWidgets found;
    if (GtkBox* bar = platform::prompt_bar_of(view_)) find_in(GTK_WIDGET(bar), found);
    return found;
  }

  bool focus_on_the_page() {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    return GTK_IS_WINDOW(top) && gtk_window_get_focus(GTK_WINDOW(top)) == GTK_WIDGET(view_);
  }

  void click_link(const char* id) {
    auto clicked = click_element(view_, id);
    ASSERT_TRUE(clicked.has_value()) << clicked.error();
  }

  ShellRecorder shell_{platform()};
  WebKitWebView* view_ = nullptr;
  std::vector<std::string> shown_errors_;
};

TEST_F(DownloadNoticeTest, AClickedDownloadIsNamedWithItsFolderAndShownThereOnce) {
  TempFolder home;
  fs::path downloads = home.path() / "Downloads";
  fs::create_directories(downloads);
  server().serve("/report", attachment("quarterly-report.pdf"));
  server().serve("/other", attachment("notes.pdf"));
  server().serve_html("/page",
                      "<a id=get href=/report style='display:block;height:80px'>report</a>"
                      "<a id=more href=/other style='display:block;height:80px'>notes</a>"
                      "<p id=ready>ready</p>");
  open(server().url(kServiceHost, "/page"), downloads);
  ASSERT_TRUE(run_until([&] {
    auto ready = evaluate(view_, "document.getElementById('ready') !== null", 2s);
    return ready && *ready == true;
  }));
  gtk_widget_grab_focus(GTK_WIDGET(view_));

  click_link("get");
  ASSERT_TRUE(run_until([&] { return notice().bar != nullptr; }));
  EXPECT_EQ(notice().text, "Saved quarterly-report.pdf to Downloads");
  EXPECT_TRUE(fs::exists(downloads / "quarterly-report.pdf"));
  EXPECT_TRUE(focus_on_the_page()) << "the notice took the keyboard";

  // Another download while the notice is up joins it (a later action: one
  // right after the first would count as the page starting several at once).
  run_for(2500ms);
  click_link("more");
  ASSERT_TRUE(run_until([&] { return notice().text == "2 files saved to Downloads"; }))
      << notice().text;

  NoticeWidgets up = notice();
  ASSERT_NE(up.show_in_folder, nullptr);
  gtk_button_clicked(GTK_BUTTON(up.show_in_folder));
  run_for(300ms);
  EXPECT_TRUE(shown_errors_.empty()) << shown_errors_.front();
  ASSERT_EQ(shell_.executed().size(), 1u);
  EXPECT_EQ(shell_.executed()[0].verb, "select");
  EXPECT_EQ(fs::path(shell_.executed()[0].file), downloads);
  EXPECT_EQ(shell_.executed()[0].parameters, (downloads / "quarterly-report.pdf").string() + "\n" +
                                                 (downloads / "notes.pdf").string() + "\n");
  EXPECT_EQ(notice().bar, nullptr) << "the notice stayed after its button";
  EXPECT_TRUE(focus_on_the_page());
}

TEST_F(DownloadNoticeTest, ADownloadThatCannotBeSavedSaysSo) {
  TempFolder home;
  server().serve("/report", attachment("quarterly-report.pdf"));
  server().serve_html("/page", "<a id=get href=/report style='display:block;height:80px'>r</a>");
  // A folder that is not there: the engine cannot write the file.
  open(server().url(kServiceHost, "/page"), home.path() / "gone" / "Downloads");
  ASSERT_TRUE(run_until([&] {
    auto ready = evaluate(view_, "document.getElementById('get') !== null", 2s);
    return ready && *ready == true;
  }));
  click_link("get");
  ASSERT_TRUE(run_until([&] { return notice().bar != nullptr; }));
  EXPECT_TRUE(notice().text.starts_with("Could not save quarterly-report.pdf: ")) << notice().text;
  EXPECT_EQ(notice().show_in_folder, nullptr);
  // Nobody touches it: it goes by itself.
  EXPECT_TRUE(run_until([&] { return notice().bar == nullptr; }, 20s));
}

}  // namespace
}  // namespace vibrel::e2e
