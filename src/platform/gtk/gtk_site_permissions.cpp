#include "platform/gtk/gtk_site_permissions.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_site_permission_askers.h"
#include "platform/gtk/gtk_view_box.h"

namespace vibrel::platform {
namespace {

constexpr char kHandlersKey[] = "vibrel-site-permission-handlers";
enum Response { kAllow = 1, kBlock = 2 };

// What a request asks for; none for the kinds the engine answers itself.
std::optional<SitePermissionRequest> describe(WebKitPermissionRequest* request) {
  SitePermissionRequest out;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    out.kinds = {SitePermissionKind::Notifications};
  } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    out.kinds = {SitePermissionKind::Location};
  } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) {
      out.kinds.push_back(SitePermissionKind::ScreenSharing);
    }
    if (webkit_user_media_permission_is_for_video_device(media)) {
      out.kinds.push_back(SitePermissionKind::Camera);
    }
    if (webkit_user_media_permission_is_for_audio_device(media)) {
      out.kinds.push_back(SitePermissionKind::Microphone);
    }
  } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    out.kinds = {SitePermissionKind::Clipboard};
  } else if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
    auto* access = WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request);
    out.kinds = {SitePermissionKind::StorageAccess};
    const gchar* requesting =
        webkit_website_data_access_permission_request_get_requesting_domain(access);
    const gchar* current = webkit_website_data_access_permission_request_get_current_domain(access);
    out.requesting_site = requesting ? requesting : "";
    out.embedding_site = current ? current : "";
  } else {
    return std::nullopt;
  }
  if (out.kinds.empty()) return std::nullopt;
  return out;
}

class GtkSitePermissionResponder final : public SitePermissionResponder {
 public:
  GtkSitePermissionResponder(WebKitWebView* view, WebKitPermissionRequest* request)
      : request_(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))) {
    g_weak_ref_init(&view_, view);
  }

  ~GtkSitePermissionResponder() override {
    answer(false);
    g_weak_ref_clear(&view_);
  }

  void answer(bool allow) override {
    WebKitPermissionRequest* request = std::exchange(request_, nullptr);
    if (!request) return;
    if (allow) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    g_object_unref(request);
  }

  void ask(SitePermissionPrompt prompt, std::function<void(PromptChoice)> chosen) override {
    g_autoptr(GObject) view = G_OBJECT(g_weak_ref_get(&view_));
    GtkBox* bar = view ? prompt_bar_of(WEBKIT_WEB_VIEW(view)) : nullptr;
    if (!bar) return;  // the view is gone, and with it whoever waits for the choice
    show_prompt(WEBKIT_WEB_VIEW(view), bar, std::move(prompt), std::move(chosen));
  }

 private:
  static void show_prompt(WebKitWebView* view, GtkBox* bar, SitePermissionPrompt prompt,
                          std::function<void(PromptChoice)> chosen) {
    GtkWidget* info = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(info), GTK_MESSAGE_QUESTION);
    // The close box, like Esc, refuses this time only.
    gtk_info_bar_set_show_close_button(GTK_INFO_BAR(info), TRUE);
    GtkWidget* message = gtk_label_new(prompt.message.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
    gtk_label_set_xalign(GTK_LABEL(message), 0);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(info))), message);
    gtk_info_bar_add_button(GTK_INFO_BAR(info), prompt.allow_label.c_str(), kAllow);
    GtkWidget* block =
        gtk_info_bar_add_button(GTK_INFO_BAR(info), prompt.block_label.c_str(), kBlock);
    // The accessible name screen readers announce for the bar.
    atk_object_set_name(gtk_widget_get_accessible(info), prompt.message.c_str());

    auto* state = new std::function<void(PromptChoice)>(std::move(chosen));
    g_object_set_data_full(G_OBJECT(info), "vibrel-chosen", state, [](gpointer data) {
      delete static_cast<std::function<void(PromptChoice)>*>(data);
    });
    g_signal_connect(info, "response", G_CALLBACK(on_response), view);
    gtk_box_pack_start(bar, info, FALSE, FALSE, 0);
    gtk_widget_show_all(info);
    // The focus goes to Block: a key meant for the page (Enter, Space) that
    // lands on the prompt as it appears then refuses rather than grants.
    gtk_widget_grab_focus(block);
  }

  static void on_response(GtkInfoBar* info, gint response, gpointer data) {
    auto* chosen = static_cast<std::function<void(PromptChoice)>*>(
        g_object_get_data(G_OBJECT(info), "vibrel-chosen"));
    PromptChoice choice = response == kAllow   ? PromptChoice::Allow
                          : response == kBlock ? PromptChoice::Block
                                               : PromptChoice::Dismiss;  // Esc, close box
    // Taken before the bar goes, so the choice is made exactly once.
    std::function<void(PromptChoice)> handler = chosen ? std::move(*chosen) : nullptr;
    if (chosen) *chosen = nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(info));
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    bool had_focus =
        focus && (focus == GTK_WIDGET(info) || gtk_widget_is_ancestor(focus, GTK_WIDGET(info)));
    gtk_widget_destroy(GTK_WIDGET(info));
    if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(data));
    if (handler) guarded("a site permission prompt", [&] { handler(choice); });
  }

  WebKitPermissionRequest* request_;
  GWeakRef view_;
};

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  auto described = describe(request);
  if (!described) return FALSE;  // the engine's own answer
  auto* handlers =
      static_cast<SitePermissionHandlers*>(g_object_get_data(G_OBJECT(view), kHandlersKey));
  auto responder = std::make_shared<GtkSitePermissionResponder>(view, request);
  if (!handlers || !handlers->requested) return TRUE;  // refused as the responder goes
  const gchar* uri = webkit_web_view_get_uri(view);
  described->page_uri = uri ? uri : "";
  described->asking_origin = take_site_permission_asker(view, request);
  described->responder = std::move(responder);
  guarded("the site permission handler", [&] { handlers->requested(std::move(*described)); });
  return TRUE;
}

gboolean on_query_permission_state(WebKitWebView* view, WebKitPermissionStateQuery* query,
                                   gpointer) {
  auto* handlers =
      static_cast<SitePermissionHandlers*>(g_object_get_data(G_OBJECT(view), kHandlersKey));
  if (!handlers || !handlers->state) return FALSE;
  SitePermissionQuery asked;
  asked.name = webkit_permission_state_query_get_name(query);
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  g_autofree gchar* origin_text = origin ? webkit_security_origin_to_string(origin) : nullptr;
  asked.origin = origin_text ? origin_text : "";
  std::optional<SitePermissionState> state;
  guarded("the site permission state handler", [&] { state = handlers->state(asked); });
  if (!state) return FALSE;
  webkit_permission_state_query_finish(
      query, *state == SitePermissionState::Granted  ? WEBKIT_PERMISSION_STATE_GRANTED
             : *state == SitePermissionState::Denied ? WEBKIT_PERMISSION_STATE_DENIED
                                                     : WEBKIT_PERMISSION_STATE_PROMPT);
  return TRUE;
}

}  // namespace

void handle_site_permission_requests(WebKitWebView* view, SitePermissionHandlers handlers) {
  g_object_set_data_full(G_OBJECT(view), kHandlersKey,
                         new SitePermissionHandlers(std::move(handlers)),
                         [](gpointer data) { delete static_cast<SitePermissionHandlers*>(data); });
  follow_site_permission_askers(view);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), nullptr);
}

}  // namespace vibrel::platform
