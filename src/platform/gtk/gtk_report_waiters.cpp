/*
 * Keeps callbacks in a queue until a report of their kind arrives or their timeout fires. Each
 * waiter leaves the queue before its callback runs, because the callback may destroy the queue's
 * owner; after the call no member is touched.
 */
#include "platform/gtk/gtk_report_waiters.h"

#include <algorithm>
#include <utility>

#include "platform/gtk/gtk_guard.h"

namespace vibrel::platform {

// What a waiter's timeout finds it by; the sources go with their owner.
struct ReportWaiters::Key {
  ReportWaiters* owner;
  std::uint64_t id;
};

ReportWaiters::~ReportWaiters() { clear(); }

void ReportWaiters::clear() {
  // The queue is emptied first, so that whatever the dropped callbacks release finds no
  // half-cleared waiters.
  std::deque<Waiter> dropped = std::exchange(waiting_, {});
  for (const Waiter& waiter : dropped) g_source_remove(waiter.timeout);
}

void ReportWaiters::await(std::string kind, Served served) {
  // With 32 waiting, a 33rd pushes out the front one, whose callback is destroyed without being
  // called, not even with false.
  if (waiting_.size() >= kMostWaiting) {
    g_source_remove(waiting_.front().timeout);
    waiting_.pop_front();
  }
  std::uint64_t id = next_id_++;
  // The source owns the Key and deletes it when removed, whether by g_source_remove or by
  // wait_over's return value.
  guint timeout =
      g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kWaitSeconds, wait_over, new Key{this, id},
                                 [](gpointer data) { delete static_cast<Key*>(data); });
  waiting_.push_back({std::move(kind), std::move(served), id, timeout});
}

bool ReportWaiters::serve(const std::string& kind) {
  auto found = std::find_if(waiting_.begin(), waiting_.end(),
                            [&](const Waiter& waiter) { return waiter.kind == kind; });
  if (found == waiting_.end()) return false;
  Waiter waiter = std::move(*found);
  waiting_.erase(found);
  g_source_remove(waiter.timeout);
  guarded("an event served its report", [&] { waiter.served(true); });
  return true;
}

gboolean ReportWaiters::wait_over(gpointer data) {
  auto* key = static_cast<Key*>(data);
  auto& waiting = key->owner->waiting_;
  auto found = std::find_if(waiting.begin(), waiting.end(),
                            [&](const Waiter& waiter) { return waiter.id == key->id; });
  if (found != waiting.end()) {
    // The source is not removed here: it is the one now running, and the return value ends it.
    Waiter waiter = std::move(*found);
    waiting.erase(found);
    guarded("an event without its report", [&] { waiter.served(false); });
  }
  return G_SOURCE_REMOVE;
}

}  // namespace vibrel::platform
