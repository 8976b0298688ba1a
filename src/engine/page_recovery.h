#pragma once
// What the window does when its page cannot be shown: the page's process
// ended or hangs, or a load failed. It shows a page of the program saying so
// in plain words, with a button that loads the address again; after a failed
// load it also tries again by itself, at once when the desktop reports the
// network back, otherwise after a growing delay. There is never a way past a
// certificate error.

#include <chrono>
#include <memory>
#include <string>

#include "engine/program_page.h"
#include "platform/platform.h"
#include "platform/web_view.h"

namespace vibrel {

// The page shown when the page's process has ended (or was ended because it
// stopped responding) while showing `address`.
ProgramPage stopped_page(const std::string& address, platform::ProcessEnd why, bool hung);
// The page shown when loading `error.uri` failed.
ProgramPage load_error_page(const platform::LoadError& error);

// How long to wait before the automatic retry that follows `failed_retries`
// retries that have failed already: a few seconds at first, doubling, never
// more than a minute.
std::chrono::milliseconds retry_delay(int failed_retries);

// How long the page's process may go on not answering, once the engine has
// noticed, before the user is offered a reload.
inline constexpr std::chrono::milliseconds kUnresponsiveGrace{5000};

class PageRecovery {
 public:
  // `start_url` stands in for the address when the view knows none yet.
  PageRecovery(platform::Platform& platform, std::string start_url);

  // The view the pages are shown in; until then, events are ignored.
  void attach(platform::WebView& view) { view_ = &view; }

  // The handlers of the view's troubles.
  void process_ended(platform::ProcessEnd why);
  void responsiveness_changed(bool responsive);
  void load_failed(const platform::LoadError& error);
  void page_committed(const std::string& uri);
  void network_changed(bool available);

  // Fills in the handlers that lead to `recovery`.
  static void install(const std::shared_ptr<PageRecovery>& recovery,
                      platform::WebViewHandlers& handlers);

 private:
  void retry();
  void schedule_retry();

  platform::Platform& platform_;
  std::string start_url_;
  platform::WebView* view_ = nullptr;

  std::string failed_address_;  // the load error shown now, if any
  int failed_retries_ = 0;
  bool network_down_ = false;
  std::unique_ptr<platform::Timer> retry_timer_;

  bool hung_ = false;  // the view's process was ended because it stopped answering
  std::unique_ptr<platform::Timer> unresponsive_timer_;
};

}  // namespace vibrel
