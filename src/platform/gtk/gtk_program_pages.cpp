/*
 * Turns WebKit and network signals into calls on the view's handlers, and keeps the program's
 * substitute pages from being reported as pages of a site. One PageTroubleWatch hangs on each
 * watched view as object data, so replacing or clearing that data deletes it and disconnects its
 * signals. Failed loads go through classify_load_error, which decides whether there is anything to
 * tell. show_program_page leaves the expected address in the watch before it loads, and the next
 * commit uses that mark up.
 */
#include "platform/gtk/gtk_program_pages.h"

#include <gio/gio.h>

#include "platform/gtk/gtk_guard.h"

namespace vibrel::platform {
namespace {

constexpr char kWatchKey[] = "vibrel-page-troubles";

// Every signal is connected with the object itself as data, which lets the destructor find and
// remove exactly its own handlers.
class PageTroubleWatch {
 public:
  PageTroubleWatch(WebKitWebView* view, const WebViewHandlers& handlers)
      : view_(view), handlers_(handlers), monitor_(g_network_monitor_get_default()) {
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    if (monitor_) {
      // The default monitor is borrowed from GIO, so the watch takes its own reference, which the
      // destructor gives back after disconnecting.
      g_object_ref(monitor_);
      g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
    }
  }

  ~PageTroubleWatch() {
    g_signal_handlers_disconnect_by_data(view_, this);
    if (monitor_) {
      g_signal_handlers_disconnect_by_data(monitor_, this);
      g_object_unref(monitor_);
    }
  }

  void expect_program_page(const std::string& uri) { program_page_uri_ = uri; }

 private:
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
    auto* self = static_cast<PageTroubleWatch*>(data);
    // The process that was to commit the program's page is gone. A mark left behind would swallow
    // a later, real commit of the same address.
    self->program_page_uri_.reset();
    // Any reason other than a crash or the memory limit, such as a termination asked for through
    // the API, is told as a plain end.
    ProcessEnd end = ProcessEnd::Ended;
    if (reason == WEBKIT_WEB_PROCESS_CRASHED) end = ProcessEnd::Crashed;
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) end = ProcessEnd::OutOfMemory;
    guarded("the page-process handler", [&] {
      if (self->handlers_.process_ended) self->handlers_.process_ended(end);
    });
  }

  static void on_responsive(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<PageTroubleWatch*>(data);
    // A notify signal carries no value, so the current state is read from the view.
    bool responsive = webkit_web_view_get_is_web_process_responsive(view);
    guarded("the responsiveness handler", [&] {
      if (self->handlers_.responsiveness_changed)
        self->handlers_.responsiveness_changed(responsive);
    });
  }

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer data) {
    auto* self = static_cast<PageTroubleWatch*>(data);
    auto failure = classify_load_error(error);
    if (!failure) return FALSE;  // nothing to show; the engine shows nothing either
    return self->report(LoadError{uri ? uri : "", *failure, error ? error->message : ""});
  }

  static gboolean on_tls_errors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                gpointer data) {
    // Handled here, so the engine neither shows its text nor offers a way past.
    auto* self = static_cast<PageTroubleWatch*>(data);
    self->report(LoadError{uri ? uri : "", LoadFailure::SecureConnectionFailed,
                           "the server's certificate is not trusted"});
    return TRUE;
  }

  // The result is the signal's answer: TRUE claims the failure and keeps the engine's own error
  // text away, FALSE leaves it to the engine because no handler is set.
  gboolean report(const LoadError& error) {
    if (!handlers_.load_failed) return FALSE;
    guarded("the load-error handler", [&] { handlers_.load_failed(error); });
    return TRUE;
  }

  // Say the program's page for address A is expected: the commit of A clears the mark and is not
  // reported. A reload that then commits A finds no mark and reaches page_committed as a real
  // page.
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* self = static_cast<PageTroubleWatch*>(data);
    const gchar* uri = webkit_web_view_get_uri(view);
    std::string committed = uri ? uri : "";
    if (self->program_page_uri_ && *self->program_page_uri_ == committed) {
      self->program_page_uri_.reset();
      return;
    }
    // Another address was committed first, so the expected page was overtaken and its mark must
    // not hide a later commit.
    self->program_page_uri_.reset();
    guarded("the page-commit handler", [&] {
      if (self->handlers_.page_committed) self->handlers_.page_committed(committed);
    });
  }

  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
    auto* self = static_cast<PageTroubleWatch*>(data);
    guarded("the network handler", [&] {
      if (self->handlers_.network_changed) self->handlers_.network_changed(available);
    });
  }

  WebKitWebView* view_;
  // Kept by reference and tested at each event, so a callback set or emptied later counts from the
  // next event on.
  const WebViewHandlers& handlers_;
  GNetworkMonitor* monitor_;
  std::optional<std::string> program_page_uri_;  // shown, not committed yet
};

}  // namespace

// Checks run from the particular to the general, and the first match wins. A missing error still
// counts as a failure to show, so null gives Other and not none.
std::optional<LoadFailure> classify_load_error(const GError* error) {
  if (!error) return LoadFailure::Other;
  // The whole policy domain is passed over, whatever the code.
  if (error->domain == WEBKIT_POLICY_ERROR) return std::nullopt;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    return std::nullopt;
  }
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::ServerNotFound;
  // A server that hangs up before the handshake (or halfway through it)
  // never showed a certificate: nothing is known about who it is, only that
  // the connection ended.
  if (g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_NOT_TLS) ||
      g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_EOF)) {
    return LoadFailure::NoConnection;
  }
  // Has to stay below the two codes picked out above, which belong to the same domain and would
  // otherwise be taken for certificate trouble.
  if (error->domain == G_TLS_ERROR) return LoadFailure::SecureConnectionFailed;
  // GError codes are unique only within their domain, so they are compared only after the domain
  // is known. A G_IO_ERROR_TIMED_OUT gives NoConnection, while G_IO_ERROR_PERMISSION_DENIED falls
  // through to Other.
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED:
        return std::nullopt;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_TIMED_OUT:
      case G_IO_ERROR_CONNECTION_CLOSED:  // the same code as G_IO_ERROR_BROKEN_PIPE
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_PARTIAL_INPUT:  // closed before the whole answer came
        return LoadFailure::NoConnection;
      case G_IO_ERROR_HOST_NOT_FOUND:
        return LoadFailure::ServerNotFound;
      default:
        break;
    }
  }
  return LoadFailure::Other;
}

// A second call for the same view replaces the watch. The new one is connected before the old one
// is deleted, and the old destructor removes only the handlers that carry its own address.
void watch_page_troubles(WebKitWebView* view, const WebViewHandlers& handlers) {
  g_object_set_data_full(G_OBJECT(view), kWatchKey, new PageTroubleWatch(view, handlers),
                         [](gpointer watch) { delete static_cast<PageTroubleWatch*>(watch); });
}

// Storing null runs the destroy function given above, which deletes the watch; on a view without
// one nothing happens. Call it while the handlers still exist.
void stop_watching_page_troubles(WebKitWebView* view) {
  g_object_set_data(G_OBJECT(view), kWatchKey, nullptr);
}

void show_program_page(WebKitWebView* view, const std::string& html, const std::string& uri) {
  // The mark is set before the load starts, so that it is in place when the commit arrives.
  // Without a watch the page is shown all the same.
  if (auto* watch = static_cast<PageTroubleWatch*>(g_object_get_data(G_OBJECT(view), kWatchKey))) {
    watch->expect_program_page(uri);
  }
  // The failing address is the page's base and its "unreachable" address:
  // the engine's reload goes to the address itself, not to this text.
  webkit_web_view_load_alternate_html(view, html.c_str(), uri.c_str(), uri.c_str());
}

}  // namespace vibrel::platform
