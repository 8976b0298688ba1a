/*
 * Records a view's load signals in lists that tests read or wait on. The signals arrive while the
 * main loop runs, so both waiting functions drive it and recheck their condition.
 */
#include "load_watcher.h"

namespace vibrel::e2e {

// The reference keeps the view alive until the destructor has disconnected from it.
LoadWatcher::LoadWatcher(WebKitWebView* view) : view_(WEBKIT_WEB_VIEW(g_object_ref(view))) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
}

LoadWatcher::~LoadWatcher() {
  // Both handlers hold a raw pointer to this watcher, so they must be gone before it is.
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

// The count is a total since construction: to wait for a second load, pass 2.
bool LoadWatcher::wait_for_finished(std::size_t count, std::chrono::milliseconds timeout) {
  return run_until([&] { return finished_.size() >= count; }, timeout);
}

void LoadWatcher::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<LoadWatcher*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // Forgets the previous load's commit, so a load that finishes without committing is not
      // recorded.
      self->committed_ = false;
      break;
    case WEBKIT_LOAD_COMMITTED:
      self->committed_ = true;
      break;
    case WEBKIT_LOAD_FINISHED:
      if (self->committed_) {
        const gchar* uri = webkit_web_view_get_uri(view);
        self->finished_.emplace_back(uri ? uri : "");
      }
      break;
    default:
      break;
  }
}

gboolean LoadWatcher::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                     gpointer data) {
  static_cast<LoadWatcher*>(data)->failures_.push_back(
      LoadFailure{uri ? uri : "", error ? error->domain : 0, error ? error->code : 0,
                  error ? error->message : ""});
  return FALSE;  // the engine's own handling goes on
}

bool wait_for_title(WebKitWebView* view, std::string_view title,
                    std::chrono::milliseconds timeout) {
  return run_until(
      [&] {
        const gchar* shown = webkit_web_view_get_title(view);
        return shown && title == shown;
      },
      timeout);
}

}  // namespace vibrel::e2e
