// The application's window builder on the real engine: the window keeps its
// own title whatever the page calls itself, and the web view fills the client
// area and follows its size.

#include "shell/window_builder.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>

#include "config/build_config_record.h"
#include "main_loop.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/gtk/make_gtk_platform.h"
#include "temp_folder.h"

namespace vibrel {
namespace {

using e2e::run_until;

// Windows without a title are passed over, and of several with the same title the last one listed
// is returned. The list is the caller's to free, the windows in it are not.
GtkWindow* top_level_titled(const char* title) {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* w = windows; w; w = w->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(w->data));
    if (t && std::string(t) == title) found = GTK_WINDOW(w->data);
  }
  g_list_free(windows);
  return found;
}

TEST(WindowBuilder, KeepsItsTitleAndTheWebViewFollowsTheWindowSize) {
  // The variable is set before the platform is made, so that data stored under it lands in the
  // temporary folder.
  e2e::TempFolder home("vibrel-builder-test");
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  auto platform = platform::make_gtk_platform();
  Application app(*platform);
  ASSERT_TRUE(app.build(build_config_record(*platform, embedded_asset_table())).has_value());

  auto start = url::parse("data:text/html,<title>Something else</title><p>page</p>");
  ASSERT_TRUE(start.has_value());
  auto window = WindowBuilder(app, "main", *start)
                    .title("Vibrel")
                    .inner_size({1280, 820})
                    .min_inner_size({900, 600})
                    .navigation_handler([](const url::Url&) { return true; })
                    .build();
  ASSERT_TRUE(window.has_value()) << window.error();
  WebKitWebView* view = platform::webkit_view_of(*(*window)->web_view);

  // Until the page's own title has arrived, the window's title proves nothing: it would still be
  // "Vibrel" even if it followed the page.
  ASSERT_TRUE(run_until([&] {
    const char* title = webkit_web_view_get_title(view);
    return title && std::string(title) == "Something else";
  }));
  GtkWindow* top = top_level_titled("Vibrel");
  ASSERT_NE(top, nullptr) << "the window's title followed the page";

  // 1000x700 differs from the initial 1280x820 and lies above the 900x600 minimum, so the size
  // below can only be reached by a real resize.
  gtk_window_resize(top, 1000, 700);
  // The resize is a request that takes effect while the main loop runs, hence the wait.
  ASSERT_TRUE(run_until([&] {
    return gtk_widget_get_allocated_width(GTK_WIDGET(view)) == 1000 &&
           gtk_widget_get_allocated_height(GTK_WIDGET(view)) == 700;
  })) << "web view is "
      << gtk_widget_get_allocated_width(GTK_WIDGET(view)) << "x"
      << gtk_widget_get_allocated_height(GTK_WIDGET(view));
}

}  // namespace
}  // namespace vibrel
