#include "platform/win32/webview2_web_view.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen_notice.h"
#include "platform/win32/webview2_authentication.h"
#include "platform/win32/webview2_bridge.h"
#include "platform/win32/webview2_browser_exit.h"
#include "platform/win32/webview2_close.h"
#include "platform/win32/webview2_downloads.h"
#include "platform/win32/webview2_drops.h"
#include "platform/win32/webview2_external_schemes.h"
#include "platform/win32/webview2_full_screen.h"
#include "platform/win32/webview2_host_window.h"
#include "platform/win32/webview2_load_failures.h"
#include "platform/win32/webview2_local_requests.h"
#include "platform/win32/webview2_navigation.h"
#include "platform/win32/webview2_notification_permissions.h"
#include "platform/win32/webview2_notifications.h"
#include "platform/win32/webview2_page_scripts.h"
#include "platform/win32/webview2_print.h"
#include "platform/win32/webview2_process_failed.h"
#include "platform/win32/webview2_script_dialogs.h"
#include "platform/win32/webview2_settings.h"
#include "platform/win32/webview2_site_permission_list.h"
#include "platform/win32/webview2_site_permissions.h"
#include "platform/win32/webview2_ui_thread.h"
#include "platform/win32/webview2_wait.h"
#include "platform/win32/win32_download_notice.h"
#include "platform/win32/win32_network_watch.h"
#include "platform/win32/win32_screen_notice.h"
#include "url/url.h"

namespace vibrel::platform {
namespace {

Error engine_error(const char* what, HRESULT result) {
  return Error{std::string(what) + ": " + engine_code_text(result)};
}

// Creates the controller for `host`: in-private mode off, the default
// profile, the engine's own background. Waits while messages are dispatched.
std::expected<ComPtr<ICoreWebView2Controller>, Error> create_controller(
    ICoreWebView2Environment* environment, HWND host) {
  auto controller = create_and_wait<ICoreWebView2Controller,
                                    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, [&](auto* handler) {
        auto environment10 =
            query<ICoreWebView2Environment10>(environment, IID_ICoreWebView2Environment10);
        if (!environment10) return environment->CreateCoreWebView2Controller(host, handler);
        ComPtr<ICoreWebView2ControllerOptions> options;
        HRESULT result = environment10->CreateCoreWebView2ControllerOptions(&options);
        if (SUCCEEDED(result) && !options) result = E_POINTER;
        if (SUCCEEDED(result)) result = options->put_IsInPrivateModeEnabled(FALSE);
        if (FAILED(result)) return result;
        return environment10->CreateCoreWebView2ControllerWithOptions(host, options.Get(), handler);
      });
  if (!controller)
    return std::unexpected(engine_error("cannot create the controller", controller.error()));
  return std::move(*controller);
}

// What the engine names a page given to NavigateToString as it starts.
bool program_page_address(const std::string& uri) {
  return uri == "about:blank" || uri.starts_with("data:text/html");
}

// The engine reports the address it loads in its own spelling ("https://a.b"
// becomes "https://a.b/").
bool same_address(const std::string& asked, const std::string& reported) {
  auto left = url::parse(asked);
  auto right = url::parse(reported);
  if (!left || !right) return asked == reported;
  return left->href() == right->href();
}

// How the notice names a page's site: by its host.
std::string site_name(const std::string& uri) {
  auto parsed = url::parse(uri);
  if (!parsed || !parsed->host() || parsed->host()->empty()) return kUnnamedFramedSite;
  return *parsed->host();
}

class WebView2WebView final : public WebView {
 public:
  WebView2WebView(WebViewConfig config, std::function<void(bool)> set_full_screen,
                  CredentialsAsker ask_credentials, ScriptDialogAsker ask_script_dialog,
                  SeveralDownloadsAsker ask_several_downloads,
                  NotificationToaster show_notification)
      : config_(std::move(config)),
        set_full_screen_(std::move(set_full_screen)),
        ask_credentials_(std::move(ask_credentials)),
        ask_script_dialog_(std::move(ask_script_dialog)),
        ask_several_downloads_(std::move(ask_several_downloads)),
        show_notification_(std::move(show_notification)) {}

  ~WebView2WebView() override {
    *alive_ = false;
    if (authentication_) authentication_->end();
    if (script_dialogs_) script_dialogs_->end();
    if (downloads_) downloads_->end();
    if (notifications_) notifications_->end();
    if (site_permissions_) site_permissions_->end();
    download_notice_.reset();
    notice_.hide();
    drops_.clear();
    network_.reset();
    registrations_.clear();
    if (controller_) controller_->Close();
    view_.Reset();
    controller_.Reset();
    host_.reset();
    if (ui_thread_) ui_thread_->close();
    if (ole_initialized_) OleUninitialize();
  }

  std::expected<void, Error> initialize(WebView2EngineContext& context, HWND parent) {
    // The engine and OLE drag and drop both want a single-threaded apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ole_initialized_ = SUCCEEDED(OleInitialize(nullptr));
    ui_thread_ = UiThreadQueue::create();
    if (!ui_thread_) return std::unexpected(Error{"cannot create the web view's message window"});
    auto origins = webview2_page_script_origins(config_.page_script_documents);
    if (!origins) return std::unexpected(origins.error());
    page_script_origins_ = std::move(*origins);

    auto host = WebView2HostWindow::create(parent);
    if (!host) return std::unexpected(host.error());
    host_ = std::move(*host);
    // Before any wait for the engine, which dispatches the window's messages:
    // the host follows its parent's size throughout, and the controller gets
    // the host's size once it is there (make_engine_view) and every change
    // after that.
    host_->set_events({
        .resized =
            [this](RECT bounds) {
              // None while one is being made, or after the engine went.
              if (controller_) controller_->put_Bounds(bounds);
              notice_.place();
              if (download_notice_) download_notice_->place();
              if (site_permissions_) site_permissions_->place();
            },
        .parent_moved =
            [this] {
              if (controller_) controller_->NotifyParentWindowPositionChanged();
            },
        .focused =
            [this] {
              if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
            },
    });

    environments_ = context.environments();
    // The notification answers go to the profile with each engine view, and
    // as they change.
    notification_answers_ = context.notification_permissions();
    notification_follower_ = std::make_shared<WebView2EngineContext::NotificationFollower>(
        [this](const NotificationPermissions& now) {
          if (view_)
            apply_webview2_notification_permissions(view_.Get(), notification_answers_, now);
          notification_answers_ = now;
        });
    context.follow_notification_permissions(notification_follower_);
    network_ = Win32NetworkWatch::start(config_.handlers.network_changed);
    attach_webview2_drops(host_->hwnd(), config_.handlers.drag, drops_);
    if (auto made = make_engine_view(environments_->current()); !made) return made;
    program_load_ = config_.start_url;
    if (auto result =
            step("cannot load the start page", view_->Navigate(to_wide(config_.start_url).c_str()));
        !result) {
      return result;
    }
    controller_->put_IsVisible(TRUE);
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    return {};
  }

  const std::string& label() const override { return config_.label; }

  void load_uri(const std::string& uri) override {
    program_page_for_.reset();
    program_load_ = uri;
    view_->Navigate(to_wide(uri).c_str());
  }

  std::string current_uri() const override {
    if (program_page_for_) return *program_page_for_;
    LPWSTR source = nullptr;
    if (FAILED(view_->get_Source(&source))) return {};
    return take_co_string(source);
  }

  void reload() override {
    if (program_page_for_) {
      std::string address = *program_page_for_;  // load_uri forgets it
      load_uri(address);
      return;
    }
    program_load_ = current_uri();
    view_->Reload();
  }

  void show_program_page(const std::string& html, const std::string& uri) override {
    program_page_for_ = uri;
    program_page_pending_ = true;
    // Too long a page (the engine takes 2 MB at most) is refused: the view
    // stays where it was, and says so.
    if (HRESULT result = view_->NavigateToString(to_wide(html).c_str()); FAILED(result)) {
      program_page_for_.reset();
      program_page_pending_ = false;
      std::fprintf(stderr, "vibrel: cannot show the program's page for %s: %s\n", uri.c_str(),
                   engine_code_text(result).c_str());
    }
  }

  // The engine has no call that ends a page's process as such; the page is
  // crashed through the engine's own protocol, and ProcessFailed follows.
  void end_page_process() override {
    view_->CallDevToolsProtocolMethod(L"Page.crash", L"{}", nullptr);
  }

 private:
  static std::expected<void, Error> step(const char* what, HRESULT result) {
    if (FAILED(result)) return std::unexpected(engine_error(what, result));
    return {};
  }

  // The engine's controller and view in `environment`, in the host window,
  // with their settings, handlers and page scripts; nothing loaded yet.
  std::expected<void, Error> make_engine_view(ICoreWebView2Environment* environment) {
    environment_ = environment;
    auto alive = alive_;
    auto controller = create_controller(environment, host_->hwnd());
    // The owner may have let the view go meanwhile (made again, it has one).
    if (!*alive) return std::unexpected(Error{"the web view went while it was being made"});
    if (!controller) return std::unexpected(controller.error());
    controller_ = std::move(*controller);
    // The window may have been closed while the engine was being made.
    if (!host_->hwnd())
      return std::unexpected(Error{"the window closed before its web view was made"});

    // The host's size now: the window may have been resized during the wait.
    if (auto result = step("cannot place the web view", controller_->put_Bounds(host_->bounds()));
        !result) {
      return result;
    }
    if (auto controller4 =
            query<ICoreWebView2Controller4>(controller_.Get(), IID_ICoreWebView2Controller4)) {
      if (auto result =
              step("cannot refuse external drops", controller4->put_AllowExternalDrop(FALSE));
          !result) {
        return result;
      }
    }
    if (auto result = step("cannot reach the web view", controller_->get_CoreWebView2(&view_));
        !result) {
      return result;
    }
    if (!view_) return std::unexpected(engine_error("no web view", E_POINTER));

    ComPtr<ICoreWebView2Settings> settings;
    if (auto result = step("cannot reach the settings", view_->get_Settings(&settings)); !result) {
      return result;
    }
    if (!settings) return std::unexpected(engine_error("no settings", E_POINTER));
    if (auto applied = apply_webview2_settings(settings.Get(), config_.settings); !applied) {
      return applied;
    }
    if (auto applied = apply_webview2_color_scheme(view_.Get(), config_.preferred_color_scheme);
        !applied) {
      return applied;
    }

    if (auto attached = attach_all(environment); !attached) return attached;
    apply_webview2_notification_permissions(view_.Get(), {}, notification_answers_);
    if (auto added = add_page_scripts(); !added) return added;
    if (!*alive) return std::unexpected(Error{"the web view went while it was being made"});
    if (!host_->hwnd())
      return std::unexpected(Error{"the window closed before its web view was made"});

    return {};
  }

  // The browser process has gone, and the view with it: a new environment
  // (the same for every view of the old one), a new controller in the same
  // window, and then the page of the program that the page's process ending
  // gets, for the address that was showing, so the window is never left
  // blank. Without a handler for that, the address is loaded again.
  void remake_after_browser_exit() {
    if (!address_before_exit_) return;  // done already
    std::string address = std::exchange(address_before_exit_, std::nullopt).value();
    if (address.empty() || program_page_address(address)) address = config_.start_url;
    ComPtr<ICoreWebView2Environment> gone = environment_;
    if (authentication_) authentication_->end();
    if (script_dialogs_) script_dialogs_->end();
    if (downloads_) downloads_->end();
    if (notifications_) notifications_->end();
    if (site_permissions_) site_permissions_->end();
    notice_.hide();
    registrations_.clear();
    if (controller_) controller_->Close();
    view_.Reset();
    controller_.Reset();
    program_page_for_.reset();
    program_page_pending_ = false;
    program_load_.reset();
    load_ends_ = WebView2LoadEnds();
    ++document_->generation;  // the old page's calls go unanswered
    auto alive = alive_;
    auto renewed = environments_->renew(gone.Get());
    if (!*alive) return;
    std::expected<void, Error> made =
        renewed ? make_engine_view(renewed->Get()) : std::unexpected(renewed.error());
    if (!made) {
      // Nothing is left to show a page in.
      std::fprintf(stderr, "vibrel: cannot make the web view again: %s\n",
                   made.error().description.c_str());
      return;
    }
    controller_->put_IsVisible(TRUE);
    program_page_for_ = address;  // stands in for it until something is shown
    if (config_.handlers.process_ended) {
      run_guarded("the page-process handler",
                  [&] { config_.handlers.process_ended(ProcessEnd::Crashed); });
      return;
    }
    load_uri(address);
  }

  std::expected<void, Error> attach_all(ICoreWebView2Environment* environment) {
    const WebViewHandlers& handlers = config_.handlers;
    NavigationObserver observer{
        .own =
            [this](const std::string& uri) {
              // Only the engine's own address for a page given as text: a
              // page's navigation that comes first is judged as any other.
              if (!program_page_pending_ || !program_page_address(uri)) return false;
              program_page_pending_ = false;
              ++document_->generation;
              print_->page_changed();
              authentication_->page_load_started();
              script_dialogs_->page_load_started();
              return true;
            },
        .initiator =
            [this](const std::string& uri) {
              auto load = std::exchange(program_load_, std::nullopt);
              return load && same_address(*load, uri) ? Initiator::Program : Initiator::Page;
            },
        .proceeding =
            [this](std::uint64_t id, const std::string& uri, Redirect redirect) {
              ++document_->generation;
              program_page_for_.reset();
              if (redirect == Redirect::No) {
                print_->page_changed();
                authentication_->page_load_started();
                script_dialogs_->page_load_started();
                load_ends_.page_load_started(id, uri);
              }
            },
    };
    auto full_screen = [this, set = handlers.full_screen_changed ? handlers.full_screen_changed
                                                                 : set_full_screen_](bool full) {
      if (set) set(full);
      // The engine does not say which document asked: a framed site's full
      // screen is named by the page's site.
      if (full && host_->hwnd()) {
        notice_.show(host_->hwnd(), full_screen_notice(site_name(current_uri())));
      } else {
        notice_.hide();
      }
    };
    auto closed = [this] {
      // Told outside the engine's callback: the handler may drop this view.
      ui_thread_->post([this] {
        auto close_requested = config_.handlers.close_requested;
        if (close_requested) close_requested();
      });
    };
    auto acted = [this] {
      user_acted_at_ = std::chrono::steady_clock::now();
      if (config_.handlers.user_acted) config_.handlers.user_acted();
    };
    // The view is made again once the browser process has gone; outside the
    // engine's callbacks, since the old view goes with it.
    auto browser_gone = [this, reports = webview2_reports_browser_exit(environment)] {
      if (!address_before_exit_) address_before_exit_ = current_uri();
      if (!reports) ui_thread_->post([this] { remake_after_browser_exit(); });
    };
    auto browser_exited = [this] {
      if (!address_before_exit_) address_before_exit_ = current_uri();
      ui_thread_->post([this] { remake_after_browser_exit(); });
    };
    authentication_ = std::make_unique<WebView2Authentication>(
        [this] { return host_->hwnd() ? GetAncestor(host_->hwnd(), GA_ROOT) : nullptr; },
        ask_credentials_, ui_thread_);
    script_dialogs_ = std::make_unique<WebView2ScriptDialogs>(
        [this] { return host_->hwnd() ? GetAncestor(host_->hwnd(), GA_ROOT) : nullptr; },
        ask_script_dialog_, ui_thread_);
    notifications_ = std::make_unique<WebView2Notifications>(
        [this] { return host_->hwnd() ? GetAncestor(host_->hwnd(), GA_ROOT) : nullptr; },
        show_notification_, ui_thread_);
    download_notice_ = std::make_unique<DownloadNoticeBar>(handlers.show_downloads_in_folder);
    site_permissions_ = std::make_unique<WebView2SitePermissions>(
        [this] { return host_->hwnd(); }, [this] { return current_uri(); },
        WebView2SitePermissionHandlers{handlers.site_permission_requested,
                                       handlers.site_permission_page_changed},
        ui_thread_);
    site_permission_list_ = std::make_unique<WebView2SitePermissionList>(
        [this] { return host_->hwnd() ? GetAncestor(host_->hwnd(), GA_ROOT) : nullptr; },
        RememberedSitePermissionHandlers{handlers.remembered_site_permissions,
                                         handlers.change_remembered_site_permission},
        ui_thread_);
    auto download_ended = [this](const std::string& path,
                                 const std::optional<std::string>& failure) {
      if (!host_->hwnd()) return;
      if (failure) {
        download_notice_->failed(host_->hwnd(), path, *failure);
      } else {
        download_notice_->saved(host_->hwnd(), path);
      }
    };
    downloads_ = std::make_unique<WebView2Downloads>(
        [this] { return host_->hwnd() ? GetAncestor(host_->hwnd(), GA_ROOT) : nullptr; },
        [this] { return user_acted_at_; }, ask_several_downloads_, std::move(download_ended),
        ui_thread_);
    struct Attachment {
      const char* what;
      HRESULT result;
    };
    const Attachment attachments[] = {
        {"cannot watch navigations",
         attach_webview2_navigation(view_.Get(), handlers, std::move(observer), registrations_)},
        {"cannot serve the local origin",
         attach_webview2_local_requests(view_.Get(), environment, handlers, ui_thread_,
                                        registrations_)},
        {"cannot open the bridge",
         attach_webview2_bridge(
             view_.Get(), handlers, document_, std::move(acted),
             [print = print_](ICoreWebView2* sender, std::string_view text) {
               return print->take_message(sender, text);
             },
             ui_thread_, registrations_)},
        {"cannot take over downloads", downloads_->attach(view_.Get(), handlers, registrations_)},
        {"cannot watch full screen",
         attach_webview2_full_screen(view_.Get(), std::move(full_screen), registrations_)},
        {"cannot watch page close",
         attach_webview2_close(view_.Get(), std::move(closed), registrations_)},
        {"cannot watch sign-in requests", authentication_->attach(view_.Get(), registrations_)},
        {"cannot take over the page's dialogs",
         script_dialogs_->attach(view_.Get(), registrations_)},
        {"cannot show the page's notifications",
         notifications_->attach(view_.Get(), registrations_)},
        {"cannot take the page's permission requests",
         site_permissions_->attach(view_.Get(), registrations_)},
        {"cannot take the site permission list's key",
         site_permission_list_->attach(controller_.Get(), registrations_)},
        {"cannot stop the engine's own launches",
         attach_webview2_external_schemes(view_.Get(), registrations_)},
        {"cannot watch the page's process",
         attach_webview2_process_failed(view_.Get(), handlers, browser_gone, registrations_)},
        {"cannot watch the engine's process",
         attach_webview2_browser_exit(environment, browser_exited, registrations_)},
        {"cannot watch page loads", load_ends_.attach(view_.Get(), handlers, registrations_)},
    };
    for (const Attachment& attachment : attachments) {
      if (auto result = step(attachment.what, attachment.result); !result) return result;
    }
    return {};
  }

  // The one script run as each document is created (webview2_page_scripts.h),
  // in place before the first page starts.
  std::expected<void, Error> add_page_scripts() {
    std::string script = webview2_document_script(config_.page_scripts, page_script_origins_);
    // Shared with the handler: the engine may complete after a failed call.
    struct Outcome {
      bool done = false;
      HRESULT result = E_FAIL;
    };
    auto outcome = std::make_shared<Outcome>();
    auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
        [outcome](HRESULT result, LPCWSTR) {
          outcome->done = true;
          outcome->result = result;
          return S_OK;
        });
    if (auto result =
            step("cannot add the page scripts",
                 view_->AddScriptToExecuteOnDocumentCreated(to_wide(script).c_str(), added.Get()));
        !result) {
      return result;
    }
    pump_messages_until([&] { return outcome->done; });
    return step("cannot add the page scripts", outcome->result);
  }

  WebViewConfig config_;
  // Where the page scripts run: the origins of config_.page_script_documents.
  std::vector<std::string> page_script_origins_;
  std::function<void(bool)> set_full_screen_;
  CredentialsAsker ask_credentials_;
  ScriptDialogAsker ask_script_dialog_;
  std::unique_ptr<WebView2Authentication> authentication_;
  std::unique_ptr<WebView2ScriptDialogs> script_dialogs_;
  WebView2LoadEnds load_ends_;
  SeveralDownloadsAsker ask_several_downloads_;
  std::unique_ptr<WebView2Downloads> downloads_;
  NotificationToaster show_notification_;
  std::unique_ptr<WebView2Notifications> notifications_;
  std::unique_ptr<DownloadNoticeBar> download_notice_;
  std::unique_ptr<WebView2SitePermissions> site_permissions_;
  std::unique_ptr<WebView2SitePermissionList> site_permission_list_;
  // The notification answers of the context, as this view's profile has them.
  NotificationPermissions notification_answers_;
  std::shared_ptr<WebView2EngineContext::NotificationFollower> notification_follower_;
  ScreenNotice notice_;
  bool ole_initialized_ = false;
  std::shared_ptr<UiThreadQueue> ui_thread_;
  std::unique_ptr<WebView2HostWindow> host_;
  std::unique_ptr<Win32NetworkWatch> network_;
  std::shared_ptr<WebView2Environments> environments_;
  ComPtr<ICoreWebView2Environment> environment_;  // the one the view was made in
  // The address that was showing when the browser process went, until the
  // view is made again.
  std::optional<std::string> address_before_exit_;
  // False once the view is going: a wait that dispatches messages may see it go.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  // The address a page of the program stands in for, while one is shown.
  std::optional<std::string> program_page_for_;
  bool program_page_pending_ = false;
  // The address the program itself last told the view to load, until its
  // navigation starts.
  std::optional<std::string> program_load_;
  // The user's last key press or click in the page.
  std::optional<std::chrono::steady_clock::time_point> user_acted_at_;
  std::shared_ptr<BridgeDocument> document_ = std::make_shared<BridgeDocument>();
  // The page's print requests; kept by the message handler as well.
  std::shared_ptr<WebView2Print> print_ =
      std::make_shared<WebView2Print>([this] { return user_acted_at_; });
  EventRegistrations drops_;
  EventRegistrations registrations_;
};

}  // namespace

std::expected<std::unique_ptr<WebView>, Error> create_webview2_web_view(
    WebView2EngineContext& context, HWND parent, WebViewConfig config,
    std::function<void(bool full_screen)> set_full_screen, CredentialsAsker ask_credentials,
    ScriptDialogAsker ask_script_dialog, SeveralDownloadsAsker ask_several_downloads,
    NotificationToaster show_notification) {
  auto view = std::make_unique<WebView2WebView>(
      std::move(config), std::move(set_full_screen), std::move(ask_credentials),
      std::move(ask_script_dialog), std::move(ask_several_downloads), std::move(show_notification));
  if (auto ready = view->initialize(context, parent); !ready) return std::unexpected(ready.error());
  return view;
}

}  // namespace vibrel::platform
