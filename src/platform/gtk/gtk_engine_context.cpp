#include "platform/gtk/gtk_engine_context.h"

#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/gtk/gtk_downloads.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/gtk_spell_checking.h"
#include "platform/gtk/gtk_web_extension.h"
#include "platform/gtk/gtk_web_view.h"

namespace vibrel::platform {
namespace {

constexpr char kAutoplayWithoutGesture[] = "--autoplay-policy=no-user-gesture-required";
// Where the engine's helper processes live, relative to its library's folder.
constexpr char kEngineHelperFolder[] = "webkit2gtk-4.1";
constexpr const char* kEngineHelpers[] = {"WebKitWebProcess", "WebKitNetworkProcess"};
constexpr char kHelpersMissing[] = "the web engine's helper processes are not installed";

bool has_argument(const std::string& arguments, const std::string& wanted) {
  std::istringstream words(arguments);
  for (std::string word; words >> word;) {
    if (word == wanted) return true;
  }
  return false;
}

// The engine library is linked in, so it is always there; what a broken or
// partial installation lacks is the processes the engine starts for pages and
// the network, found beside the library.
bool engine_helpers_installed() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&webkit_get_major_version), &info) || !info.dli_fname) {
    return false;
  }
  auto folder = std::filesystem::path(info.dli_fname).parent_path() / kEngineHelperFolder;
  for (const char* helper : kEngineHelpers) {
    if (::access((folder / helper).c_str(), X_OK) != 0) return false;
  }
  return true;
}

// A list of security origins for the engine; an address that names none is left out.
GList* security_origins(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const std::string& origin : origins) {
    if (WebKitSecurityOrigin* made = webkit_security_origin_new_for_uri(origin.c_str())) {
      list = g_list_prepend(list, made);
    }
  }
  return g_list_reverse(list);
}

void free_security_origins(GList* list) {
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

}  // namespace

GtkEngineContext::GtkEngineContext(WebKitWebContext* context,
                                   std::optional<std::filesystem::path> folder,
                                   bool autoplay_without_gesture)
    : context_(context), folder_(std::move(folder)) {
  // Per web view in WebKitGTK; every view of this context gets the same.
  policies_ = autoplay_without_gesture ? webkit_website_policies_new_with_policies(
                                             "autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr)
                                       : webkit_website_policies_new();
  // Asked each time the engine starts a web process; the answers given to
  // processes already running are theirs until they end.
  g_signal_connect(
      context_, "initialize-notification-permissions",
      G_CALLBACK(+[](WebKitWebContext* context, gpointer data) {
        const auto& permissions = static_cast<GtkEngineContext*>(data)->notification_permissions_;
        GList* allowed = security_origins(permissions.allowed);
        GList* blocked = security_origins(permissions.blocked);
        webkit_web_context_initialize_notification_permissions(context, allowed, blocked);
        free_security_origins(allowed);
        free_security_origins(blocked);
      }),
      this);
}

void GtkEngineContext::set_notification_permissions(NotificationPermissions permissions) {
  notification_permissions_ = std::move(permissions);
}

GtkEngineContext::~GtkEngineContext() {
  g_signal_handlers_disconnect_by_data(context_, this);
  g_object_unref(policies_);
  g_object_unref(context_);
}

std::expected<std::shared_ptr<EngineContext>, Error> create_gtk_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options) {
  WebKitWebsiteDataManager* manager = nullptr;
  if (user_data_folder) {
    std::string data = (*user_data_folder / "profile").string();
    std::string cache = (*user_data_folder / "cache").string();
    manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                              "base-cache-directory", cache.c_str(), nullptr);
  } else {
    manager = webkit_website_data_manager_new(nullptr);
  }
  if (user_data_folder) {
    // Without this the session's cookies would live in memory only and a
    // sign-in would not survive a restart. Setting it starts the engine's
    // network process, which takes long to start: it is done before the
    // context is made, so that the two happen side by side.
    std::string cookies = (*user_data_folder / "profile" / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(manager), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The engine's tracking prevention is WebKit's Intelligent Tracking Prevention.
  webkit_website_data_manager_set_itp_enabled(manager, options.is_tracking_prevention_enabled);
  g_object_unref(manager);

  // NOTE: of the engine arguments only the autoplay policy has a WebKitGTK
  // equivalent; the disabled features are the Windows engine's own and have
  // none. Browser extensions, single sign-on with the system account, crash
  // reporting, release channels and the target version have no meaning here.
  if (!options.language.empty()) {
    const gchar* languages[] = {options.language.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
  }
  check_spelling_from_first_input(context, options.language);
  register_local_scheme(context);
  if (auto attached = attach_web_extension(context); !attached) {
    g_object_unref(context);
    return std::unexpected(attached.error());
  }
  handle_downloads(context);
  return std::make_shared<GtkEngineContext>(
      context, user_data_folder,
      has_argument(options.additional_browser_arguments, kAutoplayWithoutGesture));
}

std::expected<std::shared_ptr<EngineContext>, Error> GtkPlatform::create_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options) {
  return create_gtk_engine_context(user_data_folder, options);
}

std::expected<std::string, Error> GtkPlatform::available_engine_version() {
  if (!engine_helpers_installed()) return std::unexpected(Error{kHelpersMissing});
  return std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace vibrel::platform
