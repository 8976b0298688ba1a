#include "platform/gtk/gtk_page_act_reports.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <utility>

#include "platform/gtk/gtk_object_data.h"
#include "platform/gtk/gtk_report_waiters.h"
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

struct Pending {
  PageActReport report;
  std::chrono::steady_clock::time_point made;
};
using PendingReports = std::deque<Pending>;

struct Reports {
  PendingReports pending;
  ReportWaiters waiters;  // by the act's name
};

Reports& reports_of(WebKitWebView* view) { return object_data<Reports>(view, kReportKey); }

PendingReports& pending_of(WebKitWebView* view) { return reports_of(view).pending; }

constexpr std::pair<const char*, PageAct> kActs[] = {{kPageActAlert, PageAct::Alert},
                                                     {kPageActConfirm, PageAct::Confirm},
                                                     {kPageActPrompt, PageAct::Prompt},
                                                     {kPageActPrint, PageAct::Print},
                                                     {kPageActClose, PageAct::Close}};

std::optional<PageAct> act_named(const char* name) {
  for (const auto& [known, act] : kActs) {
    if (g_strcmp0(name, known) == 0) return act;
  }
  return std::nullopt;
}

std::string name_of(PageAct act) {
  for (const auto& [name, known] : kActs) {
    if (known == act) return name;
  }
  return {};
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
    reports_of(view).waiters.serve(act_name);
    return TRUE;
  }
  if (g_strcmp0(name, kPageActDoneMessage) == 0) {
    // A dialog call that returned without the engine asking leaves no report.
    const char* act_name = nullptr;
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kPageActDoneFormat))) {
      g_variant_get(parameters, "(&s)", &act_name);
    }
    auto act = act_named(act_name);
    // A print or a close is asked of the view after the call has returned.
    if (act && *act != PageAct::Print && *act != PageAct::Close) {
      std::erase_if(pending_of(view), [&](const Pending& p) { return p.report.act == *act; });
    }
    return TRUE;
  }
  return FALSE;
}

void on_destroy(GtkWidget* view, gpointer) { reports_of(WEBKIT_WEB_VIEW(view)).waiters.clear(); }

}  // namespace

void keep_page_act_reports(WebKitWebView* view) {
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), nullptr);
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

void await_page_act_report(WebKitWebView* view, PageAct act,
                           std::function<void(std::optional<PageActReport>)> then) {
  reports_of(view).waiters.await(name_of(act), [view, act, then = std::move(then)](bool served) {
    then(served ? take_page_act_report(view, act) : std::nullopt);
  });
}

}  // namespace vibrel::platform
