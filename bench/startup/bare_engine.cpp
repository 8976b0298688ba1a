// The floor Vibrel's start-up is measured against: a program that does only
// what the engine needs to show the dashboard. One GTK window of the main
// window's size, one web view, the dashboard's address; nothing else.
//
//   bare_engine               a persistent profile below $XDG_DATA_HOME and
//                             $XDG_CACHE_HOME, as a program that keeps its
//                             data would have
//   bare_engine --ephemeral   nothing kept on disk

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

constexpr char kDashboard[] = "https://myvibrel.com/dashboard";
constexpr char kProfileName[] = "bare-engine";
constexpr int kWidth = 1280;
constexpr int kHeight = 820;

WebKitWebsiteDataManager* data_manager(bool ephemeral) {
  if (ephemeral) return webkit_website_data_manager_new_ephemeral();
  g_autofree gchar* data = g_build_filename(g_get_user_data_dir(), kProfileName, nullptr);
  g_autofree gchar* cache = g_build_filename(g_get_user_cache_dir(), kProfileName, nullptr);
  return webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache,
                                         nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const bool ephemeral = argc > 1 && std::strcmp(argv[1], "--ephemeral") == 0;
  gtk_init(&argc, &argv);

  WebKitWebsiteDataManager* manager = data_manager(ephemeral);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare engine");
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), kDashboard);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(context);
  return 0;
}
