#include "platform/gtk/gtk_engine_context.h"

#include <memory>
#include <string>

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/gtk_web_view.h"

namespace vibrel::platform {

GtkEngineContext::GtkEngineContext(WebKitWebContext* context,
                                   std::optional<std::filesystem::path> folder)
    : context_(context), folder_(std::move(folder)) {}

GtkEngineContext::~GtkEngineContext() { g_object_unref(context_); }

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
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  if (user_data_folder) {
    // Without this the session's cookies would live in memory only and a
    // sign-in would not survive a restart.
    std::string cookies = (*user_data_folder / "profile" / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  g_object_unref(manager);

  if (!options.language.empty()) {
    const gchar* languages[] = {options.language.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
  }
  register_local_scheme(context);
  return std::make_shared<GtkEngineContext>(context, user_data_folder);
}

std::expected<std::shared_ptr<EngineContext>, Error> GtkPlatform::create_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options) {
  return create_gtk_engine_context(user_data_folder, options);
}

std::expected<std::string, Error> GtkPlatform::available_engine_version() {
  return std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace vibrel::platform
