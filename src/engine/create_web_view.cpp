/*
 * Builds a web view in two stages. The first prepares the profile folder, checks the runtime and
 * acquires the shared engine context; the second fills a configuration with settings and handlers
 * and has the parent window create the view. The callbacks given in the request are moved into the
 * handlers, then page recovery and site permissions are added to the same handler set before the
 * window receives it. Failures come back as a WebViewError whose kind tells which step stopped.
 */
#include "engine/create_web_view.h"

#include <cstdio>
#include <utility>

#include "engine/application_web_view_settings.h"
#include "engine/ensure_user_data_folder.h"
#include "engine/page_recovery.h"
#include "engine/runtime_missing_dialog.h"
#include "engine/site_permissions.h"
#include "navigation/own_documents.h"
#include "navigation/show_in_folder.h"

namespace vibrel {
namespace {

constexpr const char* kRuntimeNotInstalled = "the web engine runtime is not installed";
constexpr const char* kEngineFailed = "failed to create webview: ";

// Site permission requests are answered from the answers kept with the
// profile, or put to the user; a remembered notification answer also goes to
// the engine, for the processes it starts later.
void handle_site_permissions(platform::WebViewHandlers& out,
                             std::shared_ptr<SitePermissionStore> store,
                             std::shared_ptr<platform::EngineContext> context) {
  // One SitePermissions object is shared by the five handlers below and lives as long as any of
  // them. Its callback holds the context only weakly, so these handlers do not keep the engine
  // context alive; once the context is gone, the callback does nothing.
  auto permissions =
      std::make_shared<SitePermissions>(store, [store, weak = std::weak_ptr(context)] {
        if (auto alive = weak.lock()) {
          alive->set_notification_permissions(store->notification_permissions());
        }
      });
  out.site_permission_requested = [permissions](platform::SitePermissionRequest request) {
    permissions->request(std::move(request));
  };
  out.site_permission_state = [permissions](const platform::SitePermissionQuery& query) {
    return permissions->state(query);
  };
  out.site_permission_page_changed = [permissions] { permissions->page_changed(); };
  out.remembered_site_permissions = [permissions] { return permissions->remembered_answers(); };
  out.change_remembered_site_permission = [permissions](const std::string& id,
                                                        platform::RememberedChange change) {
    permissions->change_remembered(id, change);
  };
}

// Moves the callbacks out of `request`, so the caller must not use them afterwards; label, start
// URL and page scripts are left alone. `platform` and `parent` are captured by reference and must
// outlive the returned handlers.
platform::WebViewHandlers handlers(platform::Platform& platform, platform::Window& parent,
                                   WebViewRequest& request) {
  platform::WebViewHandlers out;
  out.navigation_starting = std::move(request.navigation_policy);
  out.new_window_requested = std::move(request.new_window_policy);
  out.local_request = std::move(request.local_request);
  out.script_message = std::move(request.script_message);
  // Every download is allowed, at the path the engine proposed.
  out.download_starting = [](const platform::DownloadRequest& download) {
    return platform::DownloadDecision{.allow = true, .path = download.proposed_path};
  };
  // The download notice's button hands the files to the file manager as a
  // page's show_in_folder call would, off the main thread.
  out.show_downloads_in_folder = [&platform](std::vector<std::string> paths) {
    // The paths are moved into the task, which therefore owns them after this handler returns. A
    // failure is only written to stderr, since nothing waits for the result.
    platform.run_in_background([&platform, paths = std::move(paths)] {
      if (auto shown = show_in_folder(platform, paths); !shown) {
        std::fprintf(stderr, "vibrel: could not show the download in its folder: %s\n",
                     shown.error().c_str());
      }
    });
  };
  out.full_screen_changed = [&parent](bool contains_full_screen_element) {
    parent.set_full_screen(contains_full_screen_element);
  };
  out.close_requested = std::move(request.close_window);
  out.user_acted = std::move(request.user_acted);
  if (request.drag) {
    out.drag = [&platform, drag = std::move(request.drag)](const platform::DragEvent& event) {
      // The callback and the event are both copied into the posted task, so it does not depend on
      // the event reference, which is only certain to be valid during this call.
      platform.post([drag, event] { drag(event); });
    };
  } else {
    // The drop is still taken from the engine; nobody listens to it.
    out.drag = [](const platform::DragEvent&) {};
  }
  return out;
}

}  // namespace

std::expected<EngineStart, WebViewError> start_engine(platform::Platform& platform,
                                                      EngineRuntime& runtime,
                                                      const std::string& label) {
  // The folder comes before the runtime check, so when both would fail the caller gets
  // DataFolderError and no dialog appears.
  auto folder = ensure_user_data_folder(platform, runtime.identifier);
  if (!folder) {
    return std::unexpected(
        WebViewError{WebViewErrorKind::DataFolderError, std::move(folder.error().description)});
  }
  if (!runtime.runtime_available) {
    show_runtime_missing_dialog(platform);
    return std::unexpected(
        WebViewError{WebViewErrorKind::RuntimeNotInstalled, kRuntimeNotInstalled});
  }
  // `*folder` is itself optional: a successful result may hold no path, and the registry then uses
  // the empty value as its key.
  auto context = acquire_engine_context(platform, runtime, *folder, label);
  if (!context) {
    return std::unexpected(
        WebViewError{WebViewErrorKind::EngineError, kEngineFailed + context.error().description});
  }
  return EngineStart{std::move(*folder), std::move(*context)};
}

std::expected<std::unique_ptr<platform::WebView>, WebViewError> create_web_view(
    platform::Platform& platform, EngineRuntime& runtime, platform::Window& parent,
    Theme window_theme, WebViewRequest request) {
  // Only the label is read here, so the request is still whole when it is moved into the second
  // stage below.
  auto engine = start_engine(platform, runtime, request.label);
  if (!engine) return std::unexpected(std::move(engine.error()));
  return create_web_view(platform, runtime, *engine, parent, window_theme, std::move(request));
}

std::expected<std::unique_ptr<platform::WebView>, WebViewError> create_web_view(
    platform::Platform& platform, EngineRuntime& runtime, const EngineStart& engine,
    platform::Window& parent, Theme window_theme, WebViewRequest request) {
  const auto& [folder, context] = engine;

  platform::WebViewConfig config;
  config.label = request.label;
  config.start_url = request.start_url;
  config.page_scripts = std::move(request.page_scripts);
  config.page_script_documents = own_document_patterns();
  config.settings = application_web_view_settings();
  config.preferred_color_scheme = window_theme;
  // This assignment replaces the whole handler set, so recovery and site permissions have to be
  // added after it.
  config.handlers = handlers(platform, parent, request);
  // Created before the view because its handlers must be part of the configuration; it gets the
  // view itself only through attach, once creation has succeeded.
  auto recovery = std::make_shared<PageRecovery>(platform, config.start_url);
  PageRecovery::install(recovery, config.handlers);
  handle_site_permissions(config.handlers, site_permission_store(platform, runtime, folder),
                          context);
  // The configuration is moved away here, so nothing may be added to it afterwards.
  auto view = parent.create_web_view(*context, std::move(config));
  if (!view) {
    return std::unexpected(
        WebViewError{WebViewErrorKind::EngineError, kEngineFailed + view.error().description});
  }
  recovery->attach(**view);
  return std::move(*view);
}

}  // namespace vibrel
