#include "platform/gtk/gtk_web_extension.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/gtk/gtk_engine_context.h"
#include "platform/gtk/web_extension/refused_navigation.h"

namespace vibrel::platform {
namespace {

constexpr char kSelfExecutable[] = "/proc/self/exe";
constexpr char kModuleMissing[] = "the web-process extension is missing: ";

[[maybe_unused]] bool is_inside(const std::filesystem::path& path,
                                const std::filesystem::path& folder) {
  auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

// Fails the stand-in load of a refused navigation the way a cancelled load
// fails, so that the page that was showing stays and no error page appears.
void fail_refused_navigation(WebKitURISchemeRequest* request, gpointer) {
  g_autoptr(GError) error = g_error_new_literal(
      WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "the navigation was refused");
  webkit_uri_scheme_request_finish_error(request, error);
}

}  // namespace

std::filesystem::path web_extension_folder() {
  const std::filesystem::path relative = VIBREL_WEB_EXTENSION_FOLDER;
  std::error_code error;
  auto executable = std::filesystem::read_symlink(kSelfExecutable, error);
#ifdef VIBREL_BUILD_TREE
  // The build tree is only trusted for programs that were built into it, so
  // that an installed program never loads code from some old build.
  const std::filesystem::path build_tree = VIBREL_BUILD_TREE;
  if (!error && is_inside(executable, build_tree)) return build_tree / relative;
#endif
  // The program's folder beside the module's: bin/ and lib/vibrel/ under the
  // prefix, or src/ and lib/vibrel/ in the build tree.
  return (executable.parent_path().parent_path() / relative).lexically_normal();
}

std::expected<void, Error> attach_web_extension(WebKitWebContext* context) {
  auto folder = web_extension_folder();
  std::error_code error;
  if (!std::filesystem::is_regular_file(folder / VIBREL_WEB_EXTENSION_FILE, error)) {
    return std::unexpected(Error{kModuleMissing + (folder / VIBREL_WEB_EXTENSION_FILE).string()});
  }
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
  webkit_web_context_register_uri_scheme(context, kRefusedNavigationScheme, fail_refused_navigation,
                                         nullptr, nullptr);
  return {};
}

bool decided_in_web_process(const char* uri) {
  const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;
  if (!scheme) return false;
  return g_str_equal(scheme, "http") || g_str_equal(scheme, "https");
}

bool is_refused_navigation(const char* uri) {
  const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;
  return scheme && g_str_equal(scheme, kRefusedNavigationScheme);
}

std::optional<NavigationRequest> refused_navigation(WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), kRefusedNavigationMessage) != 0) {
    return std::nullopt;
  }
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kRefusedNavigationFormat))) {
    return std::nullopt;
  }
  const gchar* uri = nullptr;
  gboolean redirect = FALSE;
  // Borrowed from the message, which outlives this call.
  g_variant_get(parameters, "(&sb)", &uri, &redirect);
  return NavigationRequest{uri, Frame::Main, redirect ? Redirect::Yes : Redirect::No};
}

}  // namespace vibrel::platform
