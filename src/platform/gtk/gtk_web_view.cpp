#include "platform/gtk/gtk_web_view.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/gtk/gtk_authentication.h"
#include "platform/gtk/gtk_browser_keys.h"
#include "platform/gtk/gtk_download_notice.h"
#include "platform/gtk/gtk_downloads.h"
#include "platform/gtk/gtk_drops.h"
#include "platform/gtk/gtk_find_bar.h"
#include "platform/gtk/gtk_full_screen_notice.h"
#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_notifications.h"
#include "platform/gtk/gtk_page_act_reports.h"
#include "platform/gtk/gtk_print.h"
#include "platform/gtk/gtk_program_pages.h"
#include "platform/gtk/gtk_script_dialogs.h"
#include "platform/gtk/gtk_site_permission_list.h"
#include "platform/gtk/gtk_site_permissions.h"
#include "platform/gtk/gtk_spell_checking.h"
#include "platform/gtk/gtk_view_box.h"
#include "platform/gtk/gtk_web_extension.h"

namespace vibrel::platform {
namespace {

constexpr char kBridgeChannel[] = "vibrel";
constexpr char kViewKey[] = "vibrel-web-view";

// The replies of calls the host left unanswered, kept so that their promises
// stay pending, at most kMaxUnansweredReplies of them. Beyond that the oldest
// is released unanswered, which the engine shows the page as that call's
// promise resolving with undefined: every way of letting a reply go settles
// its promise, and this one carries nothing from the host.
class UnansweredReplies {
 public:
  UnansweredReplies() = default;
  UnansweredReplies(const UnansweredReplies&) = delete;
  UnansweredReplies& operator=(const UnansweredReplies&) = delete;
  ~UnansweredReplies() {
    for (WebKitScriptMessageReply* reply : replies_) webkit_script_message_reply_unref(reply);
  }

  // Takes over the caller's reference.
  void keep(WebKitScriptMessageReply* reply) {
    replies_.push_back(reply);
    while (replies_.size() > kMaxUnansweredReplies) {
      webkit_script_message_reply_unref(replies_.front());
      replies_.pop_front();
    }
  }

 private:
  std::deque<WebKitScriptMessageReply*> replies_;
};

class GtkScriptReply final : public ScriptReply {
 public:
  GtkScriptReply(WebKitScriptMessageReply* reply, JSCContext* context,
                 std::shared_ptr<UnansweredReplies> unanswered)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        unanswered_(std::move(unanswered)) {}

  ~GtkScriptReply() override {
    // Released here, the reply would settle the page's promise at once.
    if (WebKitScriptMessageReply* reply = std::exchange(reply_, nullptr)) {
      on_main_thread([unanswered = unanswered_, reply] { unanswered->keep(reply); });
    }
    g_object_unref(context_);
  }

  void resolve(std::string json) override {
    take([json = std::move(json)](WebKitScriptMessageReply* reply, JSCContext* context) {
      g_autoptr(JSCValue) value = jsc_value_new_from_json(context, json.c_str());
      if (!value) value = jsc_value_new_null(context);
      webkit_script_message_reply_return_value(reply, value);
    });
  }

  void reject(std::string text) override {
    take([text = std::move(text)](WebKitScriptMessageReply* reply, JSCContext*) {
      webkit_script_message_reply_return_error_message(reply, text.c_str());
    });
  }

 private:
  template <typename Fn>
  void take(Fn answer) {
    WebKitScriptMessageReply* reply = std::exchange(reply_, nullptr);
    if (!reply) return;
    JSCContext* context = JSC_CONTEXT(g_object_ref(context_));
    on_main_thread([reply, context, answer = std::move(answer)] {
      answer(reply, context);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::shared_ptr<UnansweredReplies> unanswered_;
};

class GtkSchemeResponder final : public SchemeResponder {
 public:
  explicit GtkSchemeResponder(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

  ~GtkSchemeResponder() override {
    if (request_) {
      WebKitURISchemeRequest* request = request_;
      on_main_thread([request] {
        g_autoptr(GError) error =
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the request was not answered");
        webkit_uri_scheme_request_finish_error(request, error);
        g_object_unref(request);
      });
    }
  }

  void respond(SchemeResponse response) override {
    WebKitURISchemeRequest* request = std::exchange(request_, nullptr);
    if (!request) return;
    on_main_thread([request, response = std::move(response)] {
      g_autoptr(GBytes) bytes = g_bytes_new(response.body.data(), response.body.size());
      g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
      g_autoptr(WebKitURISchemeResponse) reply =
          webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
      webkit_uri_scheme_response_set_status(reply, response.status, nullptr);
      // The content type goes into the header list itself so that the headers
      // reach the page exactly in the order given.
      SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
      for (const auto& [name, value] : response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
      }
      // The engine takes a document's type from the response, not from its
      // header list; without it every page would arrive as a download.
      if (const char* type = soup_message_headers_get_content_type(headers, nullptr)) {
        webkit_uri_scheme_response_set_content_type(reply, type);
      }
      webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes ownership
      webkit_uri_scheme_request_finish_with_response(request, reply);
      g_object_unref(request);
    });
  }

 private:
  WebKitURISchemeRequest* request_;
};

// The local origin's http form of `uri` in the custom-scheme form, which
// alone the engine lets the program answer; any other address as it is.
std::string in_custom_scheme_form(const std::string& uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  const std::string local_host = std::string(kLocalScheme) + ".localhost";
  if (!parsed || g_strcmp0(g_uri_get_scheme(parsed), "http") != 0 ||
      g_ascii_strcasecmp(g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "",
                         local_host.c_str()) != 0 ||
      g_uri_get_port(parsed) != -1) {
    return uri;
  }
  g_autoptr(GUri) local = g_uri_build(G_URI_FLAGS_ENCODED, kLocalScheme, nullptr, "localhost", -1,
                                      *g_uri_get_path(parsed) ? g_uri_get_path(parsed) : "/",
                                      g_uri_get_query(parsed), g_uri_get_fragment(parsed));
  g_autofree gchar* text = g_uri_to_string(local);
  return text;
}

// The engine's view with all its parts, floating. WebKit itself leaves about
// 200 bytes behind for every view it makes, however the view ends (a bare
// webkit_web_view_new() does the same): the leak check knows them by this
// function's name, so nothing else may be made here.
WebKitWebView* new_webkit_web_view(GtkEngineContext& context, WebKitUserContentManager* content,
                                   WebKitSettings* settings) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.web_context(),
                                      "user-content-manager", content, "settings", settings,
                                      "website-policies", context.website_policies(), nullptr));
}

class GtkWebView final : public WebView {
 public:
  GtkWebView(GtkEngineContext& context, GtkContainer* container, WebViewConfig config)
      : config_(std::move(config)), unanswered_(std::make_shared<UnansweredReplies>()) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Only the service's documents and the program's own get the page scripts
    // (and the run's key with the bridge): never a document a framed site
    // made and sent the window to.
    std::vector<const gchar*> documents;
    for (const std::string& pattern : config_.page_script_documents) {
      documents.push_back(pattern.c_str());
    }
    documents.push_back(nullptr);
    for (const std::string& source : config_.page_scripts) {
      WebKitUserScript* script =
          webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                 documents.size() > 1 ? documents.data() : nullptr, nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeChannel,
                                                                           nullptr);
    g_signal_connect(content,
                     (std::string("script-message-with-reply-received::") + kBridgeChannel).c_str(),
                     G_CALLBACK(on_script_message), this);

    WebKitSettings* settings = webkit_settings_new();
    apply_settings(settings, config_.settings);

    view_ = new_webkit_web_view(context, content, settings);
    g_object_unref(settings);
    content_ = content;
    g_object_ref_sink(view_);
    g_object_set_data(G_OBJECT(view_), kViewKey, this);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_close), this);
    g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(on_enter_full_screen), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_user_input), this);
    g_signal_connect(view_, "key-press-event", G_CALLBACK(on_user_input), this);
    g_signal_connect(view_, "leave-fullscreen", G_CALLBACK(on_leave_full_screen), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    set_download_decider(view_, config_.handlers.download_starting);
    set_download_notice_handler(view_, config_.handlers.show_downloads_in_folder);
    send_notifications_as_application(view_);
    intercept_drops(view_, config_.handlers.drag);
    watch_page_troubles(view_, config_.handlers);

    place_in_view_box(container, view_);
    // The load starts the engine's page process, the slowest part of a first
    // paint; what follows only adds to the window and needs no turn of the
    // event loop, so it is all in place before the load reports anything.
    load_uri(config_.start_url);
    attach_browser_keys(view_);
    attach_find_bar(view_);
    keep_page_act_reports(view_);
    attach_script_dialogs(view_);
    attach_print(view_);
    handle_site_permission_requests(
        view_, {config_.handlers.site_permission_requested, config_.handlers.site_permission_state,
                config_.handlers.site_permission_page_changed});
    attach_site_permission_list(view_, {config_.handlers.remembered_site_permissions,
                                        config_.handlers.change_remembered_site_permission});
    attach_authentication(view_);
    attach_full_screen_notice(view_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  }

  ~GtkWebView() override {
    g_object_set_data(G_OBJECT(view_), kViewKey, nullptr);
    stop_watching_page_troubles(view_);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    destroy_view_box(view_);
    g_object_unref(view_);
    g_object_unref(content_);
  }

  const std::string& label() const override { return config_.label; }

  // The program's own loads count as the user's: what they download is the
  // program's doing. The local pages are loaded in their custom-scheme form,
  // the only one the engine lets the program answer; the http form of a
  // document is always a page's doing, and refused.
  void load_uri(const std::string& uri) override {
    const std::string target = in_custom_scheme_form(uri);
    note_navigation_for_downloads(view_, target.c_str(), Starter::Program);
    program_load_ = target;
    std::erase(kept_from_top_, target);
    webkit_web_view_load_uri(view_, target.c_str());
  }

  std::string current_uri() const override {
    const gchar* uri = webkit_web_view_get_uri(view_);
    return uri ? uri : "";
  }

  void reload() override { webkit_web_view_reload(view_); }

  void show_program_page(const std::string& html, const std::string& uri) override {
    platform::show_program_page(view_, html, uri);
  }

  void end_page_process() override { webkit_web_view_terminate_web_process(view_); }

  WebKitWebView* webkit_view() const { return view_; }
  const WebViewConfig& config() const { return config_; }

 private:
  static void apply_settings(WebKitSettings* settings, const WebViewSettings& wanted) {
    webkit_settings_set_enable_developer_extras(settings, wanted.are_dev_tools_enabled);
    webkit_settings_set_enable_javascript(settings, wanted.is_script_enabled);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings,
                                                                wanted.is_swipe_navigation_enabled);
    if (wanted.user_agent) webkit_settings_set_user_agent(settings, wanted.user_agent->c_str());
  }

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    guarded("a bridge message", [&] {
      ScriptMessage message;
      if (jsc_value_is_string(value)) {
        g_autofree gchar* text = jsc_value_to_string(value);
        message.body = text ? text : "";
      } else {
        g_autofree gchar* json = jsc_value_to_json(value, 0);
        message.body = json ? json : "";
      }
      message.reply =
          std::make_shared<GtkScriptReply>(reply, jsc_value_get_context(value), self->unanswered_);
      if (self->config_.handlers.script_message) self->config_.handlers.script_message(message);
    });
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // Never a window of its own; the handler may have the address loaded here.
        webkit_policy_decision_ignore(decision);
        self->new_window_requested(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        return TRUE;
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return self->decide_navigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return self->decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    return FALSE;
  }

  gboolean decide_navigation(WebKitNavigationPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool gesture = webkit_navigation_action_is_user_gesture(action);
    note_navigation_for_downloads(view_, uri, gesture ? Starter::User : Starter::Page);
    const Initiator initiator = initiator_of(action, uri);
    // Those become requests, which the web-process extension decides, knowing
    // (unlike this event) whether they are the page's own or an iframe's. Its
    // refusal is handed off with the user action this event carries.
    if (decided_in_web_process(uri)) {
      note_gesture(uri, gesture ? UserGesture::Yes : UserGesture::No);
      return FALSE;
    }
    // NOTE: this event does not say which frame navigates (an iframe's
    // `mailto:` source looks like the page's own link), so every one is given
    // as the main frame's. It does say whether the user started it, and only
    // then may such an address reach the desktop; an iframe's source never
    // carries a gesture.
    NavigationRequest navigation{uri, Frame::Main};
    if (webkit_navigation_action_is_redirect(action)) navigation.redirect = Redirect::Yes;
    navigation.user_gesture = gesture ? UserGesture::Yes : UserGesture::No;
    navigation.initiator = initiator;
    bool allow = !is_refused_navigation(uri) && ask_policy(navigation);
    if (!allow && initiator == Initiator::Page && stays_in_engine(uri)) {
      // Maybe a frame's own page (srcdoc, an empty or data: document), which
      // this event cannot tell from the top frame's: it goes ahead, and the
      // top frame is kept from it as its load starts.
      NavigationRequest in_frame = navigation;
      in_frame.frame = Frame::Sub;
      if (ask_policy(in_frame)) {
        allow = true;
        kept_from_top_.emplace_back(uri);
        if (kept_from_top_.size() > kRecentGestures) kept_from_top_.pop_front();
      }
    }
    if (allow) {
      webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
    } else {
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    }
    return TRUE;
  }

  // The last word on what the window shows: the main frame's response, after
  // every redirect hop and before any of it is shown. The web process refuses
  // such a navigation before it is sent, so a refusal here is rare, but it
  // holds whatever a page does to fool that filter. A refused response is
  // handed off once, as a refused redirect is; its request was sent, so the
  // web process cannot have handed it off already.
  gboolean decide_response(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
    const char* uri =
        webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(decision));
    NavigationRequest navigation{uri ? uri : "", Frame::Main};
    navigation.initiator = program_load_ == navigation.uri ? Initiator::Program : Initiator::Page;
    if (!uri || is_refused_navigation(uri) || !ask_policy(navigation)) {
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      return TRUE;
    }
    return FALSE;  // the engine's own handling: show it, or download it
  }

  // A link or form with a new-window target. Only a link counts as the user's
  // click: a form sent by the user's click carries the gesture too, and its
  // request could not be sent again as a plain load.
  void new_window_requested(WebKitNavigationPolicyDecision* decision) {
    if (!config_.handlers.new_window_requested) return;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri) return;
    NewWindowRequest request{uri};
    if (webkit_navigation_action_get_navigation_type(action) ==
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
        webkit_navigation_action_is_user_gesture(action)) {
      request.user_gesture = UserGesture::Yes;
    }
    bool load = false;
    guarded("the new-window handler",
            [&] { load = config_.handlers.new_window_requested(request); });
    if (load) load_uri(request.uri);
  }

  bool ask_policy(const NavigationRequest& navigation) {
    bool allow = false;  // a handler that fails refuses
    guarded("the navigation handler", [&] {
      allow =
          !config_.handlers.navigation_starting || config_.handlers.navigation_starting(navigation);
    });
    return allow;
  }

  // The web-process extension has refused a top-level navigation: the
  // handler's answer is moot, but it is what hands the address to the desktop.
  static gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    bool handled = false;
    guarded("a message from the web process", [&] {
      auto navigation = refused_navigation(message);
      if (!navigation) return;
      handled = true;
      navigation->user_gesture = self->gesture_of(*navigation);
      if (self->config_.handlers.navigation_starting) {
        (void)self->config_.handlers.navigation_starting(*navigation);
      }
    });
    return handled;
  }

  // A refused navigation is no error to show.
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer) {
    return is_refused_navigation(uri);
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;  // no new windows, whatever asked for one (window.open among them)
  }

  // Only the page's own top document (or a frame of its own origin) closes
  // the window; the web process reports such calls. A framed site's
  // `top.close()` goes unreported and closes nothing.
  static gboolean on_close(WebKitWebView* view, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (take_page_act_report(view, PageAct::Close)) {
      self->close_requested();
      return TRUE;
    }
    await_page_act_report(view, PageAct::Close, [self](std::optional<PageActReport> report) {
      if (report) self->close_requested();
    });
    return TRUE;
  }

  void close_requested() {
    guarded("the close handler", [&] {
      if (config_.handlers.close_requested) config_.handlers.close_requested();
    });
  }

  static gboolean on_user_input(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    guarded("the user-input handler", [&] {
      user_pressed_in(self->view_);
      if (self->config_.handlers.user_acted) self->config_.handlers.user_acted();
    });
    return FALSE;  // the page gets the event as ever
  }

  // Addresses the engine loads by itself, never asking the network or the desktop.
  static bool stays_in_engine(const char* uri) {
    const char* scheme = uri ? g_uri_peek_scheme(uri) : nullptr;
    if (!scheme) return false;
    return g_str_equal(scheme, "about") || g_str_equal(scheme, "data") ||
           g_str_equal(scheme, "blob") || g_str_equal(scheme, kLocalScheme);
  }

  // The top frame starting to load, or showing, a page it was kept from: the
  // load is stopped, so the page that was showing stays; should the engine
  // have shown it already, the page before it comes back.
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_COMMITTED) return;
    const gchar* uri = webkit_web_view_get_uri(view);
    // The program's own load is shown: the same address asked for later is a page's.
    if (event == WEBKIT_LOAD_COMMITTED && uri && self->program_load_ == uri) {
      self->program_load_.clear();
      return;
    }
    auto& kept = self->kept_from_top_;
    if (!uri || std::find(kept.begin(), kept.end(), uri) == kept.end()) return;
    if (event == WEBKIT_LOAD_STARTED) {
      webkit_web_view_stop_loading(view);
    } else if (webkit_web_view_can_go_back(view)) {
      webkit_web_view_go_back(view);
    } else {
      self->load_uri(self->config_.start_url);
    }
  }

  // The program's own loads, and reloads, may show what the program put there
  // (its local pages); everything else was started by a page.
  Initiator initiator_of(WebKitNavigationAction* action, const char* uri) {
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD) {
      return Initiator::Program;
    }
    if (!webkit_navigation_action_is_user_gesture(action) && uri && program_load_ == uri) {
      return Initiator::Program;
    }
    return Initiator::Page;
  }

  // The user action of the navigation events the web process decides, for
  // its refusals: a first request's by its address, a redirect hop's by the
  // navigation it follows, the newest.
  void note_gesture(const char* uri, UserGesture gesture) {
    recent_gestures_.emplace_back(uri ? uri : "", gesture);
    if (recent_gestures_.size() > kRecentGestures) recent_gestures_.pop_front();
  }

  UserGesture gesture_of(const NavigationRequest& refused) const {
    if (recent_gestures_.empty()) return UserGesture::No;
    if (refused.redirect == Redirect::Yes) return recent_gestures_.back().second;
    for (auto it = recent_gestures_.rbegin(); it != recent_gestures_.rend(); ++it) {
      if (it->first == refused.uri) return it->second;
    }
    return UserGesture::No;
  }

  static gboolean on_enter_full_screen(WebKitWebView*, gpointer data) {
    return static_cast<GtkWebView*>(data)->full_screen_changed(true);
  }
  static gboolean on_leave_full_screen(WebKitWebView*, gpointer data) {
    return static_cast<GtkWebView*>(data)->full_screen_changed(false);
  }
  gboolean full_screen_changed(bool full) {
    full_screen_notice_changed(view_, full);
    if (!config_.handlers.full_screen_changed) return FALSE;  // the engine's own handling
    guarded("the full-screen handler", [&] { config_.handlers.full_screen_changed(full); });
    return TRUE;
  }

  static constexpr std::size_t kRecentGestures = 16;

  WebViewConfig config_;
  std::string program_load_;  // what the program itself last asked to load
  std::deque<std::pair<std::string, UserGesture>> recent_gestures_;
  std::deque<std::string> kept_from_top_;  // frames may show them, the top frame not
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::shared_ptr<UnansweredReplies> unanswered_;

  friend void on_local_request(WebKitURISchemeRequest*, gpointer);
};

void on_local_request(WebKitURISchemeRequest* request, gpointer) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto* self =
      view ? static_cast<GtkWebView*>(g_object_get_data(G_OBJECT(view), kViewKey)) : nullptr;
  auto responder = std::make_shared<GtkSchemeResponder>(request);
  if (!self || !self->config_.handlers.local_request) return;  // answered with an error
  guarded("the local-content handler", [&] {
    self->config_.handlers.local_request(
        SchemeRequest{webkit_uri_scheme_request_get_uri(request), responder});
  });
}

}  // namespace

void register_local_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kLocalScheme, on_local_request, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), kLocalScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(
      webkit_web_context_get_security_manager(context), kLocalScheme);
}

std::expected<std::unique_ptr<WebView>, Error> create_gtk_web_view(GtkEngineContext& context,
                                                                   GtkContainer* container,
                                                                   WebViewConfig config) {
  return std::make_unique<GtkWebView>(context, container, std::move(config));
}

WebKitWebView* webkit_view_of(WebView& view) {
  return static_cast<GtkWebView&>(view).webkit_view();
}

}  // namespace vibrel::platform
