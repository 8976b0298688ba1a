/*
 * Turns the engine's permission requests into descriptions with a responder and passes them to the
 * handlers, once the asking frame has been looked up. The responder owns the request and denies it
 * when it is destroyed unanswered, so a path that drops it refuses. A handler may answer through
 * it directly or have it put a prompt in the view's prompt bar. A prompt takes answers only after
 * it has stayed in one place for kPromptAnswerDelay. The handlers are kept on the view and a
 * Prompt on each info bar, where the signal callbacks find them.
 */
#include "platform/gtk/gtk_site_permissions.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/gtk_browser_keys.h"
#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_site_permission_askers.h"
#include "platform/gtk/gtk_view_box.h"

namespace vibrel::platform {
namespace {

constexpr char kHandlersKey[] = "vibrel-site-permission-handlers";
constexpr char kPromptKey[] = "vibrel-site-permission-prompt";
// The button is borrowed: the info bar owns it as a child, so the pointer is good for as long as
// the bar stands.
constexpr char kBlockKey[] = "vibrel-site-permission-block";
constexpr char kPromptKeyHint[] = "F6 moves the keyboard to this prompt and back to the page";

// Positive, because GTK keeps the negative numbers for its own responses, such as the one the
// close box sends.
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
    // One media request can ask for several devices, so these are separate tests and not a chain.
    // A page that wants camera and microphone gives {Camera, Microphone}, in that order.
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
  // A media request with none of the three flags set ends here and is left to the engine, like an
  // unknown kind.
  if (out.kinds.empty()) return std::nullopt;
  return out;
}

// What a prompt on screen holds, kept on its info bar.
struct Prompt {
  std::function<void(PromptChoice)> chosen;  // emptied once called or withdrawn
  // The id of the running timeout; GLib gives no source the id 0, so 0 can stand for none.
  guint guard = 0;                           // while set, the prompt answers nothing
  // No real layout has a negative width, so the first allocation counts as a move.
  GdkRectangle place{-1, -1, -1, -1};        // where it was last laid out in its window
  bool focus_wanted = false;                 // F6 came while it was greyed out
};

Prompt* prompt_of(GtkWidget* info) {
  return static_cast<Prompt*>(g_object_get_data(G_OBJECT(info), kPromptKey));
}

// The prompt up in `view`'s prompt bar, if any.
GtkInfoBar* prompt_up(WebKitWebView* view) {
  GtkBox* bar = prompt_bar_of(view);
  if (!bar) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
  GtkInfoBar* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) {
    if (GTK_IS_INFO_BAR(child->data) && prompt_of(GTK_WIDGET(child->data))) {
      found = GTK_INFO_BAR(child->data);
    }
  }
  g_list_free(children);
  return found;
}

GtkWidget* block_button(GtkInfoBar* info) {
  return GTK_WIDGET(g_object_get_data(G_OBJECT(info), kBlockKey));
}

// Counts the widget itself and anything inside it, such as one of the prompt's buttons. A widget
// outside a window never holds the focus.
bool holds_focus(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
  return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

gboolean on_guard_over(gpointer data) {
  auto* info = GTK_INFO_BAR(data);
  Prompt* prompt = prompt_of(GTK_WIDGET(info));
  // Cleared first, because the source ends with this call; a stale id would make the next guard()
  // remove a source that no longer exists.
  prompt->guard = 0;
  gtk_info_bar_set_response_sensitive(info, kAllow, TRUE);
  gtk_info_bar_set_response_sensitive(info, kBlock, TRUE);
  // Only after the buttons are lit again, since a greyed-out button cannot take the focus. The
  // wish is reset so that it is met once.
  if (std::exchange(prompt->focus_wanted, false)) gtk_widget_grab_focus(block_button(info));
  return G_SOURCE_REMOVE;
}

// Greys the buttons out and ignores every answer until the user has had the
// prompt before their eyes, where it is now, for a while.
void guard(GtkInfoBar* info) {
  Prompt* prompt = prompt_of(GTK_WIDGET(info));
  // At most one timeout runs per prompt. If the bar moves 200 ms into the wait, the full delay
  // counts again from that moment.
  if (prompt->guard) g_source_remove(prompt->guard);
  // The close box is not greyed out, but on_response drops its answer as well while `guard` is
  // set.
  gtk_info_bar_set_response_sensitive(info, kAllow, FALSE);
  gtk_info_bar_set_response_sensitive(info, kBlock, FALSE);
  prompt->guard =
      g_timeout_add(static_cast<guint>(kPromptAnswerDelay.count()), on_guard_over, info);
}

void on_prompt_mapped(GtkWidget* info, gpointer) { guard(GTK_INFO_BAR(info)); }

// Appearing (the bar slides open), a find bar opening above it and the window
// changing size all move the buttons: each move starts the wait again.
void on_prompt_allocated(GtkWidget* info, GdkRectangle*, gpointer) {
  Prompt* prompt = prompt_of(info);
  GdkRectangle place{0, 0, gtk_widget_get_allocated_width(info),
                     gtk_widget_get_allocated_height(info)};
  gtk_widget_translate_coordinates(info, gtk_widget_get_toplevel(info), 0, 0, &place.x, &place.y);
  // GTK may allocate again without moving anything. Restarting the wait for that could keep the
  // buttons grey for no reason.
  if (gdk_rectangle_equal(&place, &prompt->place)) return;
  prompt->place = place;
  // While the bar is unmapped only its place is noted; on_prompt_mapped starts the wait when it
  // appears.
  if (gtk_widget_get_mapped(info)) guard(GTK_INFO_BAR(info));
}

void on_prompt_destroyed(GtkWidget* info, gpointer) {
  Prompt* prompt = prompt_of(info);
  // The timeout holds the bar as a bare pointer, so it must not outlive it.
  if (prompt->guard) g_source_remove(std::exchange(prompt->guard, 0));
  // Also releases whatever the callback captured, without waiting for the Prompt itself to be
  // deleted.
  prompt->chosen = nullptr;
}

// Takes a prompt down; the focus goes back to the page if it was on the prompt.
void take_down(GtkWidget* info, WebKitWebView* view) {
  // Read before the bar is destroyed, since its focus is lost with it.
  bool had_focus = holds_focus(info);
  gtk_widget_destroy(info);
  if (had_focus && view) gtk_widget_grab_focus(GTK_WIDGET(view));
}

// F6 is the page's own while no prompt is up.
void update_prompt_action(WebKitWebView* view) {
  GActionGroup* group = browser_actions_of(view);
  GAction* action =
      group ? g_action_map_lookup_action(G_ACTION_MAP(group), "focus-prompt") : nullptr;
  if (action) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), prompt_up(view) != nullptr);
}

// Holds one reference to the request until the first answer. The view and the prompt are held
// weakly because either can go before the responder does.
class GtkSitePermissionResponder final : public SitePermissionResponder {
 public:
  GtkSitePermissionResponder(WebKitWebView* view, WebKitPermissionRequest* request)
      : request_(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))) {
    g_weak_ref_init(&view_, view);
    // Starts out empty, so that withdraw() before any ask() finds no bar and does nothing.
    g_weak_ref_init(&prompt_, nullptr);
  }

  ~GtkSitePermissionResponder() override {
    // Has no effect after an earlier answer; otherwise this is the refusal that the early returns
    // in on_permission_request count on.
    answer(false);
    g_weak_ref_clear(&view_);
    g_weak_ref_clear(&prompt_);
  }

  void answer(bool allow) override {
    // Taking the pointer out makes the first answer the only one. After answer(true), the
    // destructor's answer(false) finds null and returns.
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
    // g_weak_ref_get returns a full reference, so the view cannot go away while the prompt is
    // being built.
    g_autoptr(GObject) view = G_OBJECT(g_weak_ref_get(&view_));
    GtkBox* bar = view ? prompt_bar_of(WEBKIT_WEB_VIEW(view)) : nullptr;
    if (!bar) return;  // the view is gone, and with it whoever waits for the choice
    g_weak_ref_set(&prompt_,
                   show_prompt(WEBKIT_WEB_VIEW(view), bar, std::move(prompt), std::move(chosen)));
  }

  void withdraw() override {
    g_autoptr(GObject) info = G_OBJECT(g_weak_ref_get(&prompt_));
    // A bar already being destroyed is left alone, as its teardown is under way.
    if (!info || gtk_widget_in_destruction(GTK_WIDGET(info))) return;
    // Dropped without being called: a withdrawn prompt reports no choice, not even Dismiss.
    prompt_of(GTK_WIDGET(info))->chosen = nullptr;
    g_autoptr(GObject) view = G_OBJECT(g_weak_ref_get(&view_));
    take_down(GTK_WIDGET(info), view ? WEBKIT_WEB_VIEW(view) : nullptr);
  }

 private:
  static GtkWidget* show_prompt(WebKitWebView* view, GtkBox* bar, SitePermissionPrompt prompt,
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
    g_object_set_data(G_OBJECT(info), kBlockKey, block);
    gtk_widget_set_tooltip_text(info, kPromptKeyHint);
    // The accessible name screen readers announce for the bar.
    AtkObject* accessible = gtk_widget_get_accessible(info);
    atk_object_set_name(accessible, prompt.message.c_str());
    atk_object_set_description(accessible, kPromptKeyHint);

    auto* state = new Prompt{.chosen = std::move(chosen)};
    // Attached before the signals are connected and the bar is packed, since the callbacks and
    // prompt_up all look for it. It is deleted along with the bar.
    g_object_set_data_full(G_OBJECT(info), kPromptKey, state,
                           [](gpointer data) { delete static_cast<Prompt*>(data); });
    g_signal_connect(info, "response", G_CALLBACK(on_response), view);
    g_signal_connect(info, "map", G_CALLBACK(on_prompt_mapped), nullptr);
    g_signal_connect(info, "size-allocate", G_CALLBACK(on_prompt_allocated), nullptr);
    g_signal_connect(info, "destroy", G_CALLBACK(on_prompt_destroyed), nullptr);
    gtk_box_pack_start(bar, info, FALSE, FALSE, 0);
    // Must follow the packing: prompt_up searches the prompt bar's children, so the action would
    // stay disabled before it.
    update_prompt_action(view);
    // Guards the prompt even before it is mapped, so there is no moment at which its buttons are
    // live. Mapping and the first layout then restart the wait.
    guard(GTK_INFO_BAR(info));
    // The keyboard stays where the user is typing: a key meant for the page
    // must never answer. F6 brings the user here.
    gtk_widget_show_all(info);
    return info;
  }

  static void on_response(GtkInfoBar* info, gint response, gpointer view) {
    Prompt* prompt = prompt_of(GTK_WIDGET(info));
    if (!prompt || prompt->guard) return;  // not seen long enough to be meant
    // The close box sends GTK_RESPONSE_CLOSE, which matches neither button and so becomes Dismiss.
    PromptChoice choice = response == kAllow   ? PromptChoice::Allow
                          : response == kBlock ? PromptChoice::Block
                                               : PromptChoice::Dismiss;  // Esc, close box
    // Taken before the bar goes, so the choice is made exactly once.
    std::function<void(PromptChoice)> handler = std::exchange(prompt->chosen, nullptr);
    // From here on `prompt` may be gone with the bar; only the local `choice` and `handler` are
    // used. The handler runs last, when this prompt is already down and another can be put up.
    take_down(GTK_WIDGET(info), WEBKIT_WEB_VIEW(view));
    if (handler) guarded("a site permission prompt", [&] { handler(choice); });
  }

  // Null once answered.
  WebKitPermissionRequest* request_;
  GWeakRef view_;
  GWeakRef prompt_;  // the info bar ask() showed
};

// F6: from the page to the prompt's Block button, and from the prompt back.
void focus_prompt(GSimpleAction*, GVariant*, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  GtkInfoBar* info = prompt_up(view);
  if (!info) return;
  // Tested before the guard, so F6 leads back to the page even while the buttons are greyed out.
  if (holds_focus(GTK_WIDGET(info))) {
    gtk_widget_grab_focus(GTK_WIDGET(view));
  } else if (prompt_of(GTK_WIDGET(info))->guard) {
    // on_guard_over moves the focus when the wait ends.
    prompt_of(GTK_WIDGET(info))->focus_wanted = true;
  } else {
    gtk_widget_grab_focus(block_button(info));
  }
}

constexpr GActionEntry kPromptActions[] = {
    {"focus-prompt", focus_prompt, nullptr, nullptr, nullptr, {}},
};

// Connected to run after the removal, so prompt_up no longer finds the bar that left. If a second
// prompt is still up, the action stays enabled.
void on_prompts_changed(GtkContainer*, GtkWidget*, gpointer view) {
  update_prompt_action(WEBKIT_WEB_VIEW(view));
}

void page_changed(WebKitWebView* view) {
  auto* handlers =
      static_cast<SitePermissionHandlers*>(g_object_get_data(G_OBJECT(view), kHandlersKey));
  if (handlers && handlers->page_changed) {
    guarded("the site permission handler", [&] { handlers->page_changed(); });
  }
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // At the earlier load events the old page is still the one shown, so its requests stand until
  // the commit.
  if (event == WEBKIT_LOAD_COMMITTED) page_changed(view);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  page_changed(view);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  auto described = describe(request);
  if (!described) return FALSE;  // the engine's own answer
  auto* handlers =
      static_cast<SitePermissionHandlers*>(g_object_get_data(G_OBJECT(view), kHandlersKey));
  // Made before the handlers are checked, so that returning TRUE without them still refuses the
  // request.
  auto responder = std::make_shared<GtkSitePermissionResponder>(view, request);
  if (!handlers || !handlers->requested) return TRUE;  // refused as the responder goes
  // Read now and not in the callback below, because the view may have moved to another address by
  // the time a wait ends.
  const gchar* uri = webkit_web_view_get_uri(view);
  described->page_uri = uri ? uri : "";
  described->responder = std::move(responder);
  // The description, and with it the responder, belongs to the callback. If the callback is thrown
  // away uncalled, the responder goes too and the request is denied.
  await_site_permission_asker(
      view, request, [view, described = std::move(*described)](std::string origin) mutable {
        // Looked up again, as the callback may run some time after the check above.
        auto* handlers =
            static_cast<SitePermissionHandlers*>(g_object_get_data(G_OBJECT(view), kHandlersKey));
        if (!handlers || !handlers->requested) return;  // refused as the responder goes
        described.asking_origin = std::move(origin);
        guarded("the site permission handler", [&] { handlers->requested(std::move(described)); });
      });
  return TRUE;
}

gboolean on_query_permission_state(WebKitWebView* view, WebKitPermissionStateQuery* query,
                                   gpointer) {
  auto* handlers =
      static_cast<SitePermissionHandlers*>(g_object_get_data(G_OBJECT(view), kHandlersKey));
  // FALSE, here and when the handler gives no state, leaves the query to the engine. Nothing on
  // this path shows a prompt.
  if (!handlers || !handlers->state) return FALSE;
  SitePermissionQuery asked;
  asked.name = webkit_permission_state_query_get_name(query);
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  g_autofree gchar* origin_text = origin ? webkit_security_origin_to_string(origin) : nullptr;
  asked.origin = origin_text ? origin_text : "";
  std::optional<SitePermissionState> state;
  guarded("the site permission state handler", [&] { state = handlers->state(asked); });
  if (!state) return FALSE;
  // A state other than Granted or Denied is reported as "prompt", meaning the page would have to
  // ask.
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
  // Connected ahead of this file's own "load-changed" handler. GTK signals run in the order of
  // connection, so on a commit the old page's reports are gone before page_changed is called.
  follow_site_permission_askers(view);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  add_browser_actions(view, kPromptActions);
  // Needs the action added just above. With no prompt up yet it disables the action, which leaves
  // F6 to the page.
  update_prompt_action(view);
  // Prompts are packed in by show_prompt, which updates the action; each goes
  // by a removal.
  if (GtkBox* bar = prompt_bar_of(view)) {
    g_signal_connect_object(bar, "remove", G_CALLBACK(on_prompts_changed), view, G_CONNECT_AFTER);
  }
}

}  // namespace vibrel::platform
