/*
 * Pairs a permission request heard in this process with the frame that made it, using messages the
 * web process sends as calls open and settle. The messages keep a per-view list in arrival order;
 * taking an origin searches it by the request's kind and uses up one entry. A clipboard request
 * that finds no entry is parked with the view's waiters until a report of its kind serves it. The
 * signals connected by follow_site_permission_askers feed and empty the list, so it has to run
 * first.
 */
#include "platform/gtk/gtk_site_permission_askers.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_object_data.h"
#include "platform/gtk/gtk_report_waiters.h"
#include "platform/gtk/web_extension/site_permission_askers.h"

namespace vibrel::platform {
namespace {

constexpr char kAskersKey[] = "vibrel-site-permission-askers";
// More open calls than any page makes in earnest; past it the oldest go.
constexpr std::size_t kMostOpenCalls = 256;

struct Report {
  std::string kind;
  std::string origin;
  std::uint64_t call;
};

// The open reports of one view, oldest first.
using Reports = std::vector<Report>;

struct Askers {
  Reports reports;
  ReportWaiters waiters;  // by the web process's name for the way of asking
};

Askers& askers_of(WebKitWebView* view) { return object_data<Askers>(view, kAskersKey); }

Reports& reports_of(WebKitWebView* view) { return askers_of(view).reports; }

// The web process's name for the way a request was made.
const char* asker_kind(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return kAskerNotifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return kAskerLocation;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return kAskerMedia;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return kAskerClipboard;
  return nullptr;
}

// With 256 entries held, the 257th report first pushes out the one at the front. When the dropped
// call settles later, there is simply nothing left to erase.
void opened(Reports& reports, const char* kind, const char* origin, std::uint64_t call) {
  if (reports.size() >= kMostOpenCalls) reports.erase(reports.begin());
  reports.push_back({kind, origin, call});
}

void settled(Reports& reports, std::uint64_t call) {
  std::erase_if(reports, [&](const Report& report) { return report.call == call; });
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (g_strcmp0(name, kSitePermissionAskerMessage) == 0) {
    // g_variant_get needs a matching type, so it is checked first. The two strings are borrowed
    // from the message; storing them in a Report copies them.
    if (parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE(kSitePermissionAskerFormat))) {
      const gchar* kind = nullptr;
      const gchar* origin = nullptr;
      guint64 call = 0;
      g_variant_get(parameters, "(&s&st)", &kind, &origin, &call);
      guarded("a site permission report", [&] { opened(reports_of(view), kind, origin, call); });
      // Comes after the report is stored, because a served waiter looks for it in the list.
      if (kind) askers_of(view).waiters.serve(kind);
    }
    return TRUE;
  }
  if (g_strcmp0(name, kSitePermissionAskedMessage) == 0) {
    if (parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE(kSitePermissionAskedFormat))) {
      guint64 call = 0;
      g_variant_get(parameters, "(t)", &call);
      settled(reports_of(view), call);
    }
    return TRUE;
  }
  return FALSE;
}

// Reports of the page before belong to calls that end with it; the call
// numbers of a new web process start again.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) reports_of(view).clear();
}

// The waiting callbacks hold the view as a bare pointer, so none may stay behind once it goes.
void on_destroy(GtkWidget* view, gpointer) { askers_of(WEBKIT_WEB_VIEW(view)).waiters.clear(); }

}  // namespace

void follow_site_permission_askers(WebKitWebView* view) {
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), nullptr);
}

// With location reports open from A and A and a clipboard report from B, a location request gets A
// and leaves one A and the B. With location reports from A and C it gets an empty string, and the
// list stays as it was.
std::string take_site_permission_asker(WebKitWebView* view, WebKitPermissionRequest* request) {
  const char* kind = asker_kind(request);
  if (!kind) return {};
  Reports& reports = reports_of(view);
  auto first = std::find_if(reports.begin(), reports.end(),
                            [&](const Report& report) { return report.kind == kind; });
  if (first == reports.end()) return {};
  bool one_origin = std::all_of(first, reports.end(), [&](const Report& report) {
    return report.kind != kind || report.origin == first->origin;
  });
  if (!one_origin) return {};
  // Moved out before the erase, which destroys the entry and invalidates `first`.
  std::string origin = std::move(first->origin);
  reports.erase(first);
  return origin;
}

void await_site_permission_asker(WebKitWebView* view, WebKitPermissionRequest* request,
                                 std::function<void(std::string)> then) {
  const char* kind = asker_kind(request);
  bool blocks_the_page = kind && g_strcmp0(kind, kAskerClipboard) == 0;
  Reports& reports = reports_of(view);
  bool reported = kind && std::any_of(reports.begin(), reports.end(),
                                      [&](const Report& report) { return report.kind == kind; });
  // A request of an unknown kind comes here too and hands over an empty string. On this path
  // `then` runs before the function returns; otherwise it runs later.
  if (!blocks_the_page || reported) {
    then(take_site_permission_asker(view, request));
    return;
  }
  // The extra reference keeps the request alive during the wait, and copies of the callback share
  // it.
  std::shared_ptr<GObject> held(G_OBJECT(g_object_ref(request)), g_object_unref);
  askers_of(view).waiters.await(kind, [view, held, then = std::move(then)](bool served) {
    then(served ? take_site_permission_asker(view, WEBKIT_PERMISSION_REQUEST(held.get()))
                : std::string());
  });
}

}  // namespace vibrel::platform
