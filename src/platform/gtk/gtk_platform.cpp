#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_window.h"
#include "platform/os_thread.h"

namespace vibrel::platform {
namespace {

constexpr std::size_t kSettingsReaderStackSize = 512 * 1024;

void pooled_task(gpointer data, gpointer) {
  std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
  guarded("a background task", *task);
}

class GtkTimer final : public Timer {
 public:
  GtkTimer(std::chrono::milliseconds delay, std::function<void()> task) : task_(std::move(task)) {
    source_ =
        g_timeout_add(static_cast<guint>(std::max<std::int64_t>(delay.count(), 0)), on_time, this);
  }
  ~GtkTimer() override {
    if (source_) g_source_remove(source_);
  }

 private:
  static gboolean on_time(gpointer data) {
    auto* self = static_cast<GtkTimer*>(data);
    self->source_ = 0;
    // The task may drop this timer; it runs from a copy.
    std::function<void()> task = self->task_;
    guarded("a timer", task);
    return G_SOURCE_REMOVE;
  }

  std::function<void()> task_;
  guint source_ = 0;
};

bool contains_dark(const char* text) {
  if (!text) return false;
  g_autofree gchar* lower = g_ascii_strdown(text, -1);
  return std::strstr(lower, "dark") != nullptr;
}

// Whether GNOME's own setting asks for dark. Its first read loads the settings
// backend, which takes a while.
bool gnome_prefers_dark() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  GSettingsSchema* schema =
      g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
  if (!schema) return false;
  bool has_key = g_settings_schema_has_key(schema, "color-scheme");
  g_settings_schema_unref(schema);
  if (!has_key) return false;
  g_autoptr(GSettings) settings = g_settings_new("org.gnome.desktop.interface");
  g_autofree gchar* scheme = g_settings_get_string(settings, "color-scheme");
  return g_strcmp0(scheme, "prefer-dark") == 0;
}

}  // namespace

GtkPlatform::GtkPlatform(DesktopNames names) : names_(std::move(names)) {}

GtkPlatform::~GtkPlatform() {
  if (instance_) g_object_unref(instance_);
  if (pool_) g_thread_pool_free(pool_, FALSE, TRUE);
}

std::expected<std::unique_ptr<ThreadHandle>, Error> GtkPlatform::start_thread(
    std::string name, std::size_t stack_size, std::function<void()> body) {
  return start_os_thread(std::move(name), stack_size, std::move(body));
}

void GtkPlatform::random_bytes(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      g_error("vibrel: the system's random source failed: %s", std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
}

std::expected<void, Error> GtkPlatform::create_event_loop() {
  // The toolkit derives the window class from these when it connects to the
  // display; left alone it would follow whatever name the program was started by.
  if (!names_.application_id.empty()) g_set_prgname(names_.application_id.c_str());
  if (!names_.display_name.empty()) g_set_application_name(names_.display_name.c_str());
  // The desktop's colour-scheme setting is read while the toolkit starts, so
  // that the first window does not wait for it.
  auto prefers_dark = std::make_shared<std::atomic<bool>>(false);
  auto reader = start_os_thread("vibrel-settings", kSettingsReaderStackSize,
                                [prefers_dark] { prefers_dark->store(gnome_prefers_dark()); });
  if (reader) {
    gnome_setting_reader_ = std::move(*reader);
    gnome_prefers_dark_ = std::move(prefers_dark);
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected(
        Error{"failed to initialise the window system (is a display available?)"});
  }
  return {};
}

int GtkPlatform::run(std::function<void()> ready) {
  post(std::move(ready));
  loop_running_ = true;
  gtk_main();
  loop_running_ = false;
  return exit_code_;
}

void GtkPlatform::post(std::function<void()> task) { post_to_main_thread(std::move(task)); }

void GtkPlatform::quit(int exit_code) {
  exit_code_ = exit_code;
  if (gtk_main_level() > 0) gtk_main_quit();
}

void GtkPlatform::run_in_background(std::function<void()> work) {
  if (!pool_) pool_ = g_thread_pool_new(pooled_task, nullptr, 4, FALSE, nullptr);
  g_thread_pool_push(pool_, new std::function<void()>(std::move(work)), nullptr);
}

std::unique_ptr<Timer> GtkPlatform::start_timer(std::chrono::milliseconds delay,
                                                std::function<void()> task) {
  return std::make_unique<GtkTimer>(delay, std::move(task));
}

// The desktop's convention: the first launch owns the application's name on
// the session bus; a later one finds it there, sends it an activation and ends.
// GLib registers a launch without a session bus as a primary that is not
// unique; the profile folder's lock then keeps a second engine off the profile.
std::expected<InstanceRole, Error> GtkPlatform::claim_instance(
    const std::string& application_id, std::function<void()> window_requested) {
  if (!g_application_id_is_valid(application_id.c_str())) {
    return std::unexpected(Error{"\"" + application_id + "\" is not a valid application id"});
  }
  GApplication* instance = g_application_new(application_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(instance, nullptr, &error)) {
    g_object_unref(instance);
    return std::unexpected(Error{std::string("cannot register on the session bus: ") +
                                 (error ? error->message : "unknown error")});
  }
  if (g_application_get_is_remote(instance)) {
    g_application_activate(instance);
    // The activation is only queued; it must have left before this launch ends.
    GDBusConnection* bus = g_application_get_dbus_connection(instance);
    bool sent = bus && g_dbus_connection_flush_sync(bus, nullptr, &error);
    g_object_unref(instance);
    if (!sent) {
      return std::unexpected(Error{std::string("cannot reach the running instance: ") +
                                   (error ? error->message : "no session bus")});
    }
    return InstanceRole::HandedOver;
  }
  instance_ = instance;
  // The pages' notifications are sent under it (gtk_notifications.h).
  g_application_set_default(instance_);
  window_requested_ = std::move(window_requested);
  g_signal_connect(instance_, "activate", G_CALLBACK(&GtkPlatform::activated), this);
  return InstanceRole::Primary;
}

void GtkPlatform::activated(GApplication*, gpointer self) {
  auto& platform = *static_cast<GtkPlatform*>(self);
  if (platform.window_requested_) guarded("opening a window", platform.window_requested_);
}

std::expected<std::unique_ptr<FolderLock>, FolderLockError> GtkPlatform::lock_folder(
    const std::filesystem::path& folder) {
  return lock_local_folder(folder);
}

Theme GtkPlatform::desktop_theme() {
  // The desktop's colour-scheme preference: GNOME's setting when its schema is
  // installed, else what GTK itself was told.
  // The first window takes what was read at the start; later ones read again.
  bool gnome_dark = false;
  if (gnome_setting_reader_) {
    gnome_setting_reader_->join();
    gnome_setting_reader_.reset();
    gnome_dark = std::exchange(gnome_prefers_dark_, nullptr)->load();
  } else {
    gnome_dark = gnome_prefers_dark();
  }
  if (gnome_dark) return Theme::Dark;
  if (contains_dark(g_getenv("GTK_THEME"))) return Theme::Dark;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    gboolean prefer_dark = FALSE;
    g_autofree gchar* theme_name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_name, nullptr);
    if (prefer_dark || contains_dark(theme_name)) return Theme::Dark;
  }
  return Theme::Light;
}

// GDK scales every window by its monitor's factor on its own, which is what
// per-monitor awareness asks for; there is nothing to switch on.
DpiCallResult GtkPlatform::set_dpi_awareness_context(DpiAwarenessContext) {
  return DpiCallResult::Succeeded;
}
DpiCallResult GtkPlatform::set_dpi_awareness_per_monitor() { return DpiCallResult::Succeeded; }
DpiCallResult GtkPlatform::set_dpi_aware() { return DpiCallResult::Succeeded; }

std::optional<std::filesystem::path> GtkPlatform::local_app_data_folder() {
  const char* dir = g_get_user_data_dir();
  if (!dir || !*dir) return std::nullopt;
  return std::filesystem::path(dir);
}

std::string GtkPlatform::user_default_ui_language() {
  // The first of the user's message languages, as a locale name ("pt_PT.UTF-8" -> "pt-PT").
  // The locales that name no language ("C", "C.UTF-8", "POSIX") are the
  // untranslated program's: English.
  for (const gchar* const* names = g_get_language_names(); names && *names; ++names) {
    std::string name = *names;
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") continue;
    for (char& c : name) {
      if (c == '_') c = '-';
    }
    if (!name.empty()) return name;
  }
  return "en-US";
}

std::expected<std::unique_ptr<Window>, Error> GtkPlatform::create_window(
    WindowAttributes attributes) {
  return create_gtk_window(std::move(attributes));
}

std::vector<MonitorArea> GtkPlatform::monitors() {
  std::vector<MonitorArea> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    out.push_back({static_cast<double>(area.x), static_cast<double>(area.y),
                   static_cast<double>(area.width), static_cast<double>(area.height),
                   gdk_monitor_is_primary(monitor) != FALSE});
  }
  return out;
}

std::unique_ptr<Platform> make_gtk_platform(DesktopNames names) {
  return std::make_unique<GtkPlatform>(std::move(names));
}

}  // namespace vibrel::platform
