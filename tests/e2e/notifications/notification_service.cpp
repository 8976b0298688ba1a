/*
 * Plays the desktop's notification daemon on the session bus, so that a test can see what was
 * shown and click it. A thread with its own main context connects, takes the bus name and answers
 * calls; the constructor waits for the outcome and throws if it failed. Each Notify call becomes a
 * record in a list guarded by a mutex, which the test searches by summary. A click travels the
 * other way, as an ActionInvoked signal carrying the recorded id.
 */
#include "notification_service.h"

#include <gio/gio.h>

#include <future>
#include <stdexcept>
#include <utility>

namespace vibrel::test {
namespace {

constexpr char kName[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// GDBus checks calls against this description before on_call runs, so the handler can rely on the
// argument types and never sees an undeclared method.
constexpr char kInterfaceXml[] = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";
constexpr guint32 kPrimaryOwner = 1;  // RequestName's reply
constexpr guint32 kDoNotQueue = 4;    // RequestName's flag

}  // namespace

// Everything here runs on the service's thread, in its own main context.
struct NotificationService::Server {
  NotificationService* owner = nullptr;
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  GDBusConnection* bus = nullptr;
  guint next_id = 1;

  // Runs on the thread destroying the owner, once the service's thread has been joined. Closing
  // the connection also gives up the bus name; bus is null if start failed before connecting.
  ~Server() {
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  // Connects, registers the object and takes the name; the problem otherwise.
  std::string start() {
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* address =
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) return error->message;
    bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) return error->message;
    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kInterfaceXml, &error);
    if (!node) return error->message;
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    // Registered before the name is requested, so whoever finds the name owned also finds the
    // object behind it.
    if (!g_dbus_connection_register_object(bus, kPath, node->interfaces[0], &vtable, this, nullptr,
                                           &error)) {
      return error->message;
    }
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", kName, kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, &error);
    if (!reply) return error->message;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    // With kDoNotQueue the bus refuses at once when another daemon holds the name, instead of
    // putting this one in line for it.
    if (result != kPrimaryOwner) return std::string(kName) + " is taken";
    return {};
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer data) {
    auto* self = static_cast<Server*>(data);
    std::string_view name = method;
    if (name == "Notify") {
      // The strings are borrowed from parameters and hints, which both outlive the call to record.
      // Argument 1, the id to replace, is not read: a replacement gets a new id and the earlier
      // record stays.
      const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
      g_variant_get_child(parameters, 0, "&s", &app);
      g_variant_get_child(parameters, 2, "&s", &icon);
      g_variant_get_child(parameters, 3, "&s", &summary);
      g_variant_get_child(parameters, 4, "&s", &body);
      g_autoptr(GVariant) hints = g_variant_get_child_value(parameters, 6);
      const gchar* desktop_entry = nullptr;
      if (!g_variant_lookup(hints, "desktop-entry", "&s", &desktop_entry)) desktop_entry = "";
      // An icon of the icon theme may come as a hint instead.
      const gchar* image = nullptr;
      // An empty icon argument with image-path "mail" gives "mail"; an icon argument "app" wins
      // over the hint.
      if (!*icon && g_variant_lookup(hints, "image-path", "&s", &image)) icon = image;
      guint id = self->next_id++;
      // Recorded before the reply goes out, so a sender that has its id can already be found by
      // summary.
      self->owner->record({app, summary, body, id, desktop_entry, icon});
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else if (name == "GetCapabilities") {
      const gchar* capabilities[] = {"body", "actions", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "GetServerInformation") {
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(ssss)", "vibrel-test", "vibrel", "1", "1.2"));
    } else {
      // CloseNotification ends here with an empty reply; the record stays and no
      // NotificationClosed is emitted.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }
};

NotificationService::NotificationService() : server_(std::make_unique<Server>()) {
  server_->owner = this;
  std::promise<std::string> started;
  auto problem = started.get_future();
  thread_ = std::thread([this, &started] {
    // Must precede start: GDBus delivers an object's calls to the context that is the thread's
    // default at registration.
    g_main_context_push_thread_default(server_->context);
    std::string problem = server_->start();
    bool serving = problem.empty();
    started.set_value(std::move(problem));
    if (serving) g_main_loop_run(server_->loop);
    g_main_context_pop_thread_default(server_->context);
  });
  if (std::string text = problem.get(); !text.empty()) {
    // The destructor does not run when the constructor throws, and destroying a joinable thread
    // would end the process.
    thread_.join();
    throw std::runtime_error("no notification service: " + text);
  }
}

NotificationService::~NotificationService() {
  // Queued on the context rather than quitting directly, because a quit that came before
  // g_main_loop_run would be lost and the join would hang.
  g_main_context_invoke(
      server_->context,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      server_->loop);
  thread_.join();
}

void NotificationService::record(ShownNotification notification) {
  std::lock_guard lock(mutex_);
  shown_.push_back(std::move(notification));
}

// Returns a copy, as the list may grow once the lock is released. Among equal summaries the oldest
// wins: with ids 1 and 3 alike, 1 is found.
std::optional<ShownNotification> NotificationService::find(std::string_view summary) const {
  std::lock_guard lock(mutex_);
  for (const auto& shown : shown_) {
    if (shown.summary == summary) return shown;
  }
  return std::nullopt;
}

bool NotificationService::click(std::string_view summary) {
  auto shown = find(summary);
  if (!shown) return false;
  // Emitting is safe from any thread; the connection sends from its own.
  g_dbus_connection_emit_signal(server_->bus, nullptr, kPath, kName, "ActionInvoked",
                                g_variant_new("(us)", shown->id, "default"), nullptr);
  // Emitting only queues the signal; the flush waits until it has been written out.
  g_dbus_connection_flush_sync(server_->bus, nullptr, nullptr);
  return true;
}

}  // namespace vibrel::test
