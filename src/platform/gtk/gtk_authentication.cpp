#include "platform/gtk/gtk_authentication.h"

#include <gtk/gtk.h>

#include <set>
#include <string>
#include <utility>

#include "platform/authentication_gate.h"
#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_object_data.h"
#include "platform/site_permission_request.h"

namespace vibrel::platform {
namespace {

constexpr char kStateKey[] = "vibrel-authentication";
constexpr char kUserKey[] = "vibrel-authentication-user";
constexpr char kPasswordKey[] = "vibrel-authentication-password";

// The view's gate and the one dialog it allowed, if up.
struct Authentication {
  AuthenticationGate gate;
  // The view's loads under way, held until they end: the engine does not
  // give up a request whose frame was removed, but that frame's load ends.
  std::set<WebKitWebResource*> loading;
  // Those that were waiting for an answer of the protected resource's origin
  // when the dialog came up; when the last of them ends, nothing waits for it.
  std::set<WebKitWebResource*> awaiting;
  GtkWidget* dialog = nullptr;                     // cleared as it is destroyed
  WebKitAuthenticationRequest* request = nullptr;  // held while the dialog is up
  guint guard = 0;                                 // while set, the dialog answers nothing
  GdkRectangle place{-1, -1, -1, -1};              // where the dialog was last seen

  Authentication() = default;
  Authentication(const Authentication&) = delete;
  Authentication& operator=(const Authentication&) = delete;
  ~Authentication() {
    end();
    forget_loads();
  }

  void forget_loads() {
    for (WebKitWebResource* resource : loading) {
      g_signal_handlers_disconnect_by_data(resource, this);
      g_object_unref(resource);
    }
    loading.clear();
    awaiting.clear();
  }

  // Cancels the request if it is still open and takes the dialog down.
  void end() {
    awaiting.clear();
    if (guard) g_source_remove(std::exchange(guard, 0));
    if (WebKitAuthenticationRequest* open = std::exchange(request, nullptr)) {
      g_signal_handlers_disconnect_by_data(open, this);
      webkit_authentication_request_cancel(open);
      g_object_unref(open);
    }
    if (GtkWidget* up = std::exchange(dialog, nullptr)) {
      g_signal_handlers_disconnect_by_data(up, this);
      gtk_widget_destroy(up);
      gate.closed();
    }
  }
};

Authentication& state_of(WebKitWebView* view) {
  return object_data<Authentication>(view, kStateKey);
}

std::string origin_text(WebKitSecurityOrigin* origin) {
  if (!origin) return {};
  g_autofree gchar* text = webkit_security_origin_to_string(origin);
  return text ? text : "";
}

std::string uri_origin(const char* uri) {
  if (!uri) return {};
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  std::string out = origin_text(origin);
  if (origin) webkit_security_origin_unref(origin);
  return out;
}

bool asks_for_password(WebKitAuthenticationRequest* request) {
  switch (webkit_authentication_request_get_scheme(request)) {
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_SERVER_TRUST_EVALUATION_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED:
      return false;
    default:
      return true;
  }
}

gboolean on_guard_over(gpointer data) {
  auto* state = static_cast<Authentication*>(data);
  state->guard = 0;
  if (state->dialog) {
    gtk_dialog_set_response_sensitive(GTK_DIALOG(state->dialog), GTK_RESPONSE_OK, TRUE);
    gtk_dialog_set_response_sensitive(GTK_DIALOG(state->dialog), GTK_RESPONSE_CANCEL, TRUE);
  }
  return G_SOURCE_REMOVE;
}

// Greys the buttons out and ignores every key and answer until the user has
// had the dialog before their eyes, where it is now, for a while.
void guard(Authentication& state) {
  if (state.guard) g_source_remove(state.guard);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(state.dialog), GTK_RESPONSE_OK, FALSE);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(state.dialog), GTK_RESPONSE_CANCEL, FALSE);
  state.guard =
      g_timeout_add(static_cast<guint>(kPromptAnswerDelay.count()), on_guard_over, &state);
}

void on_dialog_mapped(GtkWidget*, gpointer data) { guard(*static_cast<Authentication*>(data)); }

gboolean on_dialog_configured(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* state = static_cast<Authentication*>(data);
  GdkRectangle place{event->x, event->y, event->width, event->height};
  if (!gdk_rectangle_equal(&place, &state->place)) {
    state->place = place;
    if (gtk_widget_get_mapped(state->dialog)) guard(*state);
  }
  return FALSE;
}

// Keys go nowhere while the dialog is guarded; the dialog's own handling
// (Enter signs in, Esc cancels) only after.
gboolean on_dialog_key(GtkWidget*, GdkEventKey*, gpointer data) {
  return static_cast<Authentication*>(data)->guard != 0;
}

gboolean on_dialog_button(GtkWidget*, GdkEventButton*, gpointer data) {
  return static_cast<Authentication*>(data)->guard != 0;
}

void on_dialog_destroyed(GtkWidget*, gpointer data) {
  auto* state = static_cast<Authentication*>(data);
  // Taken down from outside (its window went): the request goes unanswered.
  state->dialog = nullptr;
  state->gate.closed();
  state->end();
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<Authentication*>(data);
  if (state->guard) return;  // not seen long enough to be meant
  WebKitAuthenticationRequest* request = std::exchange(state->request, nullptr);
  if (request) {
    g_signal_handlers_disconnect_by_data(request, state);
    if (response == GTK_RESPONSE_OK) {
      auto* user = GTK_ENTRY(g_object_get_data(G_OBJECT(dialog), kUserKey));
      auto* password = GTK_ENTRY(g_object_get_data(G_OBJECT(dialog), kPasswordKey));
      WebKitCredential* credential =
          webkit_credential_new(gtk_entry_get_text(user), gtk_entry_get_text(password),
                                WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
      webkit_authentication_request_authenticate(request, credential);
      webkit_credential_free(credential);
    } else {
      webkit_authentication_request_cancel(request);  // Cancel, Esc, the close box
    }
    g_object_unref(request);
  }
  state->end();
}

// The engine gave the request up (its page's load failed): nothing is left
// to answer.
void on_request_cancelled(WebKitAuthenticationRequest* request, gpointer data) {
  auto* state = static_cast<Authentication*>(data);
  if (state->request == request) {
    g_signal_handlers_disconnect_by_data(request, state);
    g_object_unref(std::exchange(state->request, nullptr));
  }
  state->end();
}

GtkWidget* labelled_entry(GtkGrid* grid, int row, const char* label, bool visible) {
  GtkWidget* name = gtk_label_new(label);
  gtk_label_set_xalign(GTK_LABEL(name), 1);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), visible);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(name), entry);
  gtk_grid_attach(grid, name, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

// A load ended, or failed (its frame went, its page went).
void on_load_ended(WebKitWebResource* resource, Authentication& state) {
  if (!state.loading.erase(resource)) return;
  g_signal_handlers_disconnect_by_data(resource, &state);
  bool was_awaited = state.awaiting.erase(resource) > 0;
  g_object_unref(resource);
  if (was_awaited && state.awaiting.empty()) state.end();
}

void on_resource_finished(WebKitWebResource* resource, gpointer data) {
  on_load_ended(resource, *static_cast<Authentication*>(data));
}

void on_resource_failed(WebKitWebResource* resource, GError*, gpointer data) {
  on_load_ended(resource, *static_cast<Authentication*>(data));
}

void on_resource_load_started(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest*,
                              gpointer) {
  Authentication& state = state_of(view);
  if (!state.loading.insert(WEBKIT_WEB_RESOURCE(g_object_ref(resource))).second) {
    g_object_unref(resource);
    return;
  }
  g_signal_connect(resource, "finished", G_CALLBACK(on_resource_finished), &state);
  g_signal_connect(resource, "failed", G_CALLBACK(on_resource_failed), &state);
}

// The loads that may be the one waiting for this answer: of the protected
// resource's origin, with no response yet.
void await_loads(Authentication& state, const std::string& origin) {
  for (WebKitWebResource* resource : state.loading) {
    if (!webkit_web_resource_get_response(resource) &&
        uri_origin(webkit_web_resource_get_uri(resource)) == origin) {
      state.awaiting.insert(resource);
    }
  }
}

void show_dialog(WebKitWebView* view, Authentication& state, WebKitAuthenticationRequest* request) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      kAuthenticationTitle, gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr,
      GTK_DIALOG_DESTROY_WITH_PARENT, kAuthenticationCancelLabel, GTK_RESPONSE_CANCEL,
      kAuthenticationSignInLabel, GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 12);
  // The host only: the realm is the site's own text, and may say anything.
  const gchar* host = webkit_authentication_request_get_host(request);
  std::string message =
      authentication_message(host ? host : "", webkit_authentication_request_is_for_proxy(request));
  GtkWidget* heading = gtk_label_new(message.c_str());
  gtk_label_set_xalign(GTK_LABEL(heading), 0);
  gtk_label_set_line_wrap(GTK_LABEL(heading), TRUE);
  gtk_box_pack_start(GTK_BOX(content), heading, FALSE, FALSE, 0);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  GtkWidget* user = labelled_entry(GTK_GRID(grid), 0, kAuthenticationUserLabel, true);
  GtkWidget* password = labelled_entry(GTK_GRID(grid), 1, kAuthenticationPasswordLabel, false);
  gtk_box_pack_start(GTK_BOX(content), grid, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(dialog), kUserKey, user);
  g_object_set_data(G_OBJECT(dialog), kPasswordKey, password);
  atk_object_set_name(gtk_widget_get_accessible(dialog), message.c_str());

  state.dialog = dialog;
  state.request = WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request));
  state.place = {-1, -1, -1, -1};
  g_signal_connect(request, "cancelled", G_CALLBACK(on_request_cancelled), &state);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), &state);
  g_signal_connect(dialog, "map", G_CALLBACK(on_dialog_mapped), &state);
  g_signal_connect(dialog, "configure-event", G_CALLBACK(on_dialog_configured), &state);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_dialog_key), &state);
  g_signal_connect(dialog, "key-release-event", G_CALLBACK(on_dialog_key), &state);
  g_signal_connect(dialog, "button-press-event", G_CALLBACK(on_dialog_button), &state);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroyed), &state);
  guard(state);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(user);
}

gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  bool shown = false;
  guarded("an authentication request", [&] {
    if (!asks_for_password(request)) return;
    Authentication& state = state_of(view);
    WebKitSecurityOrigin* requested = webkit_authentication_request_get_security_origin(request);
    std::string origin = origin_text(requested);
    if (requested) webkit_security_origin_unref(requested);
    bool for_proxy = webkit_authentication_request_is_for_proxy(request);
    AuthenticationAsk asked{origin, uri_origin(webkit_web_view_get_uri(view)), for_proxy};
    if (state.gate.asking(asked) != AuthenticationGate::Verdict::Ask) return;
    show_dialog(view, state, request);
    shown = true;
    if (!for_proxy) await_loads(state, origin);
  });
  // Never the engine's own dialog: what we do not ask about is refused.
  if (!shown) webkit_authentication_request_cancel(request);
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_COMMITTED) return;
  Authentication& state = state_of(view);
  state.end();
  if (event == WEBKIT_LOAD_STARTED) state.gate.page_load_started();
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  Authentication& state = state_of(view);
  state.end();
  state.forget_loads();
}

void on_view_destroyed(GtkWidget* view, gpointer) {
  Authentication& state = state_of(WEBKIT_WEB_VIEW(view));
  state.end();
  state.forget_loads();
}

}  // namespace

void attach_authentication(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), nullptr);
}

}  // namespace vibrel::platform
