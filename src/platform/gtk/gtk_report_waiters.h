#pragma once
// Engine events of a web view waiting for the web process's report of the
// call behind them. The module sends its report just before the call asks the
// engine, but the engine's messages that block the page can be handled ahead
// of it while the view waits on the web process, so the event may come first.
// Such an event waits here, a few seconds at most, for a report of its kind.
// Owned by the view's data and cleared as the view is destroyed: a waiter
// still waiting then is dropped unserved, and what its callback holds (a
// dialog the page waits on, a print) is let go while the view can still
// answer for it.

#include <glib.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace vibrel::platform {

class ReportWaiters {
 public:
  // Called with true when served, false when the wait is over without a report.
  using Served = std::function<void(bool)>;

  static constexpr guint kWaitSeconds = 5;
  // More than any page has waiting in earnest; past it the oldest go unserved.
  static constexpr std::size_t kMostWaiting = 32;

  ReportWaiters() = default;
  ~ReportWaiters();
  ReportWaiters(const ReportWaiters&) = delete;
  ReportWaiters& operator=(const ReportWaiters&) = delete;

  void await(std::string kind, Served served);
  // Serves the oldest waiter of `kind`, if any; true when there was one. The
  // callback may close the window, and this object with it.
  bool serve(const std::string& kind);
  // Drops every waiter unserved.
  void clear();

 private:
  struct Waiter {
    std::string kind;
    Served served;
    std::uint64_t id;
    guint timeout;
  };
  struct Key;

  static gboolean wait_over(gpointer data);

  std::deque<Waiter> waiting_;  // oldest first
  std::uint64_t next_id_ = 0;
};

}  // namespace vibrel::platform
