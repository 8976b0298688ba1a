#include "platform/gtk/gtk_page_act_reports.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/web_extension/page_act_reports.h"

namespace vibrel::platform {
namespace {

constexpr char kReportKey[] = "vibrel-page-act-report";

// A script dialog blocks every script of its web process until it returns, so
// at most one can be pending. A print does not: the engine asks the view after
// the call has returned, and a page calling in a loop has made many calls by
// then; the newest report stands for them all, and the engine's later requests
// of the same loop go unattributed. A report that its event has not followed
// within kReportLife is stale.
constexpr std::size_t kMaxPending = 32;
constexpr std::chrono::seconds kReportLife{10};
// An event that came before its report waits this long for it.
constexpr guint kReportWaitSeconds = 5;

struct Pending {
  PageActReport report;
  std::chrono::steady_clock::time_point made;
};
using PendingReports = std::deque<Pending>;

using Then = std::function<void(std::optional<PageActReport>)>;

struct Waiter {
  PageAct act;
  Then then;
  std::uint64_t id;
  guint timeout;
};

// What the timeout of a waiter finds it by.
struct WaiterKey {
  WebKitWebView* view;  // the waiter's source goes with the view
  std::uint64_t id;
};

struct Reports {
  PendingReports pending;
  std::deque<Waiter> waiting;  // oldest first
  std::uint64_t next_id = 0;

  Reports() = default;
  Reports(const Reports&) = delete;
  Reports& operator=(const Reports&) = delete;
  ~Reports() {
    for (const Waiter& waiter : waiting) g_source_remove(waiter.timeout);
  }
};

Reports& reports_of(WebKitWebView* view) {
  auto* reports = static_cast<Reports*>(g_object_get_data(G_OBJECT(view), kReportKey));
  if (!reports) {
    reports = new Reports;
    g_object_set_data_full(G_OBJECT(view), kReportKey, reports,
                           [](gpointer data) { delete static_cast<Reports*>(data); });
  }
  return *reports;
}

PendingReports& pending_of(WebKitWebView* view) { return reports_of(view).pending; }

// The waiter, out of the list; none when it has gone.
std::optional<Waiter> take_waiter(Reports& reports, auto&& which) {
  auto found = std::find_if(reports.waiting.begin(), reports.waiting.end(), which);
  if (found == reports.waiting.end()) return std::nullopt;
  Waiter waiter = std::move(*found);
  reports.waiting.erase(found);
  return waiter;
}

gboolean on_wait_over(gpointer data) {
  auto* key = static_cast<WaiterKey*>(data);
  auto waiter =
      take_waiter(reports_of(key->view), [&](const Waiter& w) { return w.id == key->id; });
  if (waiter) guarded("a page's unreported call", [&] { waiter->then(std::nullopt); });
  return G_SOURCE_REMOVE;
}

// The report just kept, to the oldest event of its act waiting for one.
void serve_waiter(WebKitWebView* view, PageAct act) {
  auto waiter = take_waiter(reports_of(view), [&](const Waiter& w) { return w.act == act; });
  if (!waiter) return;
  g_source_remove(waiter->timeout);
  auto report = take_page_act_report(view, act);
  guarded("a page's call", [&] { waiter->then(std::move(report)); });
}

std::optional<PageAct> act_named(const char* name) {
  constexpr std::pair<const char*, PageAct> kActs[] = {{kPageActAlert, PageAct::Alert},
                                                       {kPageActConfirm, PageAct::Confirm},
                                                       {kPageActPrompt, PageAct::Prompt},
                                                       {kPageActPrint, PageAct::Print}};
  for (const auto& [known, act] : kActs) {
    if (g_strcmp0(name, known) == 0) return act;
  }
  return std::nullopt;
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (g_strcmp0(name, kPageActMessage) == 0) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kPageActFormat))) {
      return TRUE;
    }
    const char* act_name = nullptr;
    const char* origin = nullptr;
    gboolean gesture = FALSE;
    g_variant_get(parameters, "(&s&sb)", &act_name, &origin, &gesture);
    auto act = act_named(act_name);
    if (!act) return TRUE;
    PendingReports& pending = pending_of(view);
    pending.push_back({{*act, origin ? origin : "", gesture ? UserGesture::Yes : UserGesture::No},
                       std::chrono::steady_clock::now()});
    if (pending.size() > kMaxPending) pending.pop_front();
    serve_waiter(view, *act);
    return TRUE;
  }
  if (g_strcmp0(name, kPageActDoneMessage) == 0) {
    // A dialog call that returned without the engine asking leaves no report.
    const char* act_name = nullptr;
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kPageActDoneFormat))) {
      g_variant_get(parameters, "(&s)", &act_name);
    }
    auto act = act_named(act_name);
    if (act && *act != PageAct::Print) {
      std::erase_if(pending_of(view), [&](const Pending& p) { return p.report.act == *act; });
    }
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void keep_page_act_reports(WebKitWebView* view) {
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

std::optional<PageActReport> take_page_act_report(WebKitWebView* view, PageAct act) {
  PendingReports& pending = pending_of(view);
  auto stale = std::chrono::steady_clock::now() - kReportLife;
  std::erase_if(pending, [&](const Pending& p) { return p.made < stale; });
  auto found = std::find_if(pending.rbegin(), pending.rend(),
                            [&](const Pending& p) { return p.report.act == act; });
  if (found == pending.rend()) return std::nullopt;
  PageActReport report = std::move(found->report);
  std::erase_if(pending, [&](const Pending& p) { return p.report.act == act; });
  return report;
}

void await_page_act_report(WebKitWebView* view, PageAct act, Then then) {
  Reports& reports = reports_of(view);
  if (reports.waiting.size() >= kMaxPending) {
    g_source_remove(reports.waiting.front().timeout);
    reports.waiting.pop_front();
  }
  std::uint64_t id = reports.next_id++;
  guint timeout = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kReportWaitSeconds, on_wait_over, new WaiterKey{view, id},
      [](gpointer data) { delete static_cast<WaiterKey*>(data); });
  reports.waiting.push_back({act, std::move(then), id, timeout});
}

}  // namespace vibrel::platform
