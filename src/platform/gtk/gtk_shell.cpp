// The desktop shell on Linux: GIO's default handlers for addresses and files,
// the file manager's standard D-Bus interface for showing items in a folder,
// and an argument vector (never a shell command line) for a named program.

#include <gio/gio.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/gtk/gtk_platform.h"
#include "platform/path_probe.h"

namespace vibrel::platform {
namespace {

ShellError from_gerror(const GError* error) {
  return ShellError{error ? error->code : -1, error ? error->message : "unknown error"};
}

std::string file_uri(const std::string& path) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autofree gchar* uri = g_file_get_uri(file);
  return uri;
}

// A target with a scheme of two or more letters is an address; anything else
// (including "C:\..." style text) is taken as a path.
bool is_address(const std::string& target) {
  g_autofree gchar* scheme = g_uri_parse_scheme(target.c_str());
  return scheme && std::strlen(scheme) > 1;
}

std::expected<void, ShellError> launch_default(const std::string& uri) {
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    return std::unexpected(from_gerror(error));
  }
  return {};
}

}  // namespace

PathKind GtkPlatform::probe_path(const std::string& path) { return probe_local_path(path); }

std::expected<std::string, ShellError> GtkPlatform::full_path(const std::string& path) {
  return full_local_path(path);
}

std::expected<void, ShellError> GtkPlatform::open_folder_and_select_items(
    const std::string&, const std::vector<std::string>& items) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return std::unexpected(from_gerror(error));
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const auto& item : items) g_variant_builder_add(&uris, "s", file_uri(item).c_str());
  g_autoptr(GVariant) result = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (!result) return std::unexpected(from_gerror(error));
  return {};
}

std::expected<void, ShellError> GtkPlatform::shell_execute(const ShellRequest& request) {
  if (request.parameters) {
    // The program gets the target as one argument, exactly as given.
    const gchar* argv[] = {request.file.c_str(), request.parameters->c_str(), nullptr};
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                       nullptr, nullptr, &error)) {
      return std::unexpected(from_gerror(error));
    }
    return {};
  }
  if (is_address(request.file)) return launch_default(request.file);
  return launch_default(file_uri(request.file));
}

}  // namespace vibrel::platform
