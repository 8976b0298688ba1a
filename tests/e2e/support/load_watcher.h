#pragma once
// What a web view reported about its loads, in order, while a test watched.

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <vector>

#include "main_loop.h"

namespace vibrel::e2e {

struct LoadFailure {
  std::string uri;
  GQuark domain = 0;
  int code = 0;
  std::string message;
};

class LoadWatcher {
 public:
  explicit LoadWatcher(WebKitWebView* view);
  ~LoadWatcher();
  LoadWatcher(const LoadWatcher&) = delete;
  LoadWatcher& operator=(const LoadWatcher&) = delete;

  // Addresses of the loads that finished showing a page (an error page
  // included). A load stopped before it showed anything, such as a refused
  // navigation or one the program replaced by another, is not counted.
  const std::vector<std::string>& finished() const { return finished_; }
  const std::vector<LoadFailure>& failures() const { return failures_; }

  // Runs the loop until `count` loads have finished since the watcher started.
  bool wait_for_finished(std::size_t count = 1,
                         std::chrono::milliseconds timeout = kDefaultTimeout);

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer data);

  WebKitWebView* view_;
  bool committed_ = false;
  std::vector<std::string> finished_;
  std::vector<LoadFailure> failures_;
};

// Runs the loop until the page shown has the document title `title`. Unlike a
// finished load, this cannot be mistaken for the end of a load it replaced.
bool wait_for_title(WebKitWebView* view, std::string_view title,
                    std::chrono::milliseconds timeout = kDefaultTimeout);

}  // namespace vibrel::e2e
