#include "platform/gtk/gtk_window.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <utility>

#include "platform/gtk/gtk_engine_context.h"
#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_web_view.h"

namespace vibrel::platform {
namespace {

// Only where the window system lets a program place its own windows does a
// window have a position of its own to keep.
bool places_own_windows(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
#else
  (void)window;
  return false;
#endif
}

class GtkTopLevel final : public Window {
 public:
  explicit GtkTopLevel(WindowAttributes attributes) : attributes_(std::move(attributes)) {
    // The frame follows the theme read once at creation; later changes of the
    // desktop setting are not applied to a window that already exists.
    // Set only when it changes: each setting reloads the toolkit's theme, which
    // holds up the first window by a good part of its start.
    if (GtkSettings* settings = gtk_settings_get_default()) {
      gboolean prefer_dark = FALSE;
      g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
      if (bool(prefer_dark) != (attributes_.theme == Theme::Dark)) {
        g_object_set(settings, "gtk-application-prefer-dark-theme",
                     attributes_.theme == Theme::Dark, nullptr);
      }
    }
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    g_object_ref(window_);
    gtk_window_set_title(window_, attributes_.title.c_str());
    gtk_window_set_default_size(window_, static_cast<int>(attributes_.inner_size.width),
                                static_cast<int>(attributes_.inner_size.height));
    gtk_window_set_resizable(window_, attributes_.resizable);
    gtk_window_set_decorated(window_, attributes_.decorations);
    gtk_window_set_focus_on_map(window_, attributes_.focused);
    if (attributes_.min_inner_size || attributes_.max_inner_size) {
      GdkGeometry geometry{};
      int hints = 0;
      if (attributes_.min_inner_size) {
        geometry.min_width = static_cast<int>(attributes_.min_inner_size->width);
        geometry.min_height = static_cast<int>(attributes_.min_inner_size->height);
        hints |= GDK_HINT_MIN_SIZE;
      }
      if (attributes_.max_inner_size) {
        geometry.max_width = static_cast<int>(attributes_.max_inner_size->width);
        geometry.max_height = static_cast<int>(attributes_.max_inner_size->height);
        hints |= GDK_HINT_MAX_SIZE;
      }
      gtk_window_set_geometry_hints(window_, nullptr, &geometry,
                                    static_cast<GdkWindowHints>(hints));
    }
    if (attributes_.icon && attributes_.icon->width > 0 && attributes_.icon->height > 0) {
      // The pixbuf copies the pixels, so the image may go away afterwards.
      g_autoptr(GBytes) bytes =
          g_bytes_new(attributes_.icon->rgba.data(), attributes_.icon->rgba.size());
      g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_bytes(
          bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(attributes_.icon->width),
          static_cast<int>(attributes_.icon->height),
          static_cast<int>(attributes_.icon->width * 4));
      gtk_window_set_icon(window_, pixbuf);
    }
    if (attributes_.position && places_own_windows(window_)) {
      gtk_window_move(window_, static_cast<int>(attributes_.position->x),
                      static_cast<int>(attributes_.position->y));
    }
    // Asked for now, so that a size reported before the window system says
    // it is maximised is not taken for the normal one.
    maximized_ = attributes_.maximized;
    if (attributes_.maximized) gtk_window_maximize(window_);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    if (attributes_.visible) gtk_widget_show(GTK_WIDGET(window_));
  }

  ~GtkTopLevel() override {
    if (report_source_) g_source_remove(report_source_);
    if (alive_) {
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(GTK_WIDGET(window_));
    }
    g_object_unref(window_);
  }

  LogicalSize inner_size() const override {
    int width = 0, height = 0;
    if (alive_) gtk_window_get_size(window_, &width, &height);
    return {static_cast<double>(width), static_cast<double>(height)};
  }

  void set_full_screen(bool full_screen) override {
    if (!alive_) return;
    if (full_screen) {
      // Full screen on the monitor the window is on now.
      GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
      GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
      GdkMonitor* monitor =
          gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : nullptr;
      if (monitor) {
        GdkScreen* screen = gtk_window_get_screen(window_);
        int n = gdk_display_get_n_monitors(display);
        for (int i = 0; i < n; ++i) {
          if (gdk_display_get_monitor(display, i) == monitor) {
            gtk_window_fullscreen_on_monitor(window_, screen, i);
            return;
          }
        }
      }
      gtk_window_fullscreen(window_);
    } else {
      gtk_window_unfullscreen(window_);
    }
  }

  bool is_full_screen() const override { return full_screen_; }

  void close() override {
    if (alive_) gtk_window_close(window_);
  }

  void present() override {
    if (!alive_) return;
    gtk_window_deiconify(window_);
    gtk_window_present_with_time(window_, gtk_get_current_event_time());
  }

  std::expected<std::unique_ptr<WebView>, Error> create_web_view(EngineContext& context,
                                                                 WebViewConfig config) override {
    if (!alive_) return std::unexpected(Error{"the window no longer exists"});
    return create_gtk_web_view(static_cast<GtkEngineContext&>(context), GTK_CONTAINER(window_),
                               std::move(config));
  }

 private:
  // A report still waiting for the loop to be idle is made now: a window
  // closed while the program is busy would otherwise forget its last change.
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkTopLevel*>(data);
    if (self->report_source_) {
      g_source_remove(std::exchange(self->report_source_, 0));
      guarded("a window's placement", [self] { self->report_placement(); });
    }
    return FALSE;  // the window closes as ever
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkTopLevel*>(data);
    self->alive_ = false;
    auto destroyed = self->attributes_.destroyed;  // the callback may delete this object
    if (destroyed) destroyed();
  }

  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<GtkTopLevel*>(data);
    self->full_screen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    self->maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    self->tiled_ = (event->new_window_state & GDK_WINDOW_STATE_TILED) != 0;
    self->report_placement_soon();
    return FALSE;
  }

  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    static_cast<GtkTopLevel*>(data)->report_placement_soon();
    return FALSE;
  }

  // The size GTK reports is only up to date once the configure event has been
  // handled; a burst of events during a drag makes one report.
  void report_placement_soon() {
    if (report_source_ || !attributes_.placement_changed) return;
    report_source_ = g_idle_add(
        [](gpointer data) -> gboolean {
          auto* self = static_cast<GtkTopLevel*>(data);
          self->report_source_ = 0;
          guarded("a window's placement", [self] { self->report_placement(); });
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void report_placement() {
    // Half-screen tiling is the window system's arrangement, not a size the
    // user chose.
    if (!alive_ || tiled_ || !gtk_widget_get_visible(GTK_WIDGET(window_))) return;
    WindowPlacementChange change;
    change.state = full_screen_ ? WindowState::FullScreen
                   : maximized_ ? WindowState::Maximized
                                : WindowState::Normal;
    change.inner_size = inner_size();
    if (places_own_windows(window_)) {
      int x = 0, y = 0;
      gtk_window_get_position(window_, &x, &y);
      change.position = WindowPosition{static_cast<double>(x), static_cast<double>(y)};
    }
    attributes_.placement_changed(change);
  }

  WindowAttributes attributes_;
  GtkWindow* window_ = nullptr;
  bool alive_ = true;
  bool full_screen_ = false;
  bool maximized_ = false;
  bool tiled_ = false;
  guint report_source_ = 0;
};

}  // namespace

std::expected<std::unique_ptr<Window>, Error> create_gtk_window(WindowAttributes attributes) {
  return std::make_unique<GtkTopLevel>(std::move(attributes));
}

}  // namespace vibrel::platform
