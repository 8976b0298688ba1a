#include "platform/gtk/web_extension/site_permission_askers.h"

#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/web_extension/frame_origin.h"

namespace vibrel::platform {
namespace {

constexpr char kCallsKey[] = "vibrel-site-permission-calls";

// Called with the reporting functions; replaces each way of asking with one
// that reports, asks, and reports again once the call has settled. Everything
// it uses is taken before the page's scripts run, so a page cannot reach the
// unwrapped functions through it, nor change what it passes on. The origin a
// report names comes from the engine, never from the page.
constexpr char kWrapScript[] = R"((report, settle) => {
  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const then = Promise.prototype.then;
  const lower = String.prototype.toLowerCase;
  const text = String;
  const put = (list, index, value) =>
    define(list, index, {value, writable: true, enumerable: true, configurable: true});
  const opened = (kind) => {
    const call = report(kind);
    let open = true;
    return () => {
      if (open) settle(call);
      open = false;
    };
  };
  const wrap = (holder, name, ask) => {
    const original = holder && holder[name];
    if (typeof original !== "function") return;
    const wrapped = {[name](...args) {
      return ask(original, this, args);
    }}[name];
    define(holder, name, {value: wrapped, writable: true, configurable: true});
  };
  // Calls that answer with a promise.
  const promised = (kind) => (original, self, args) => {
    const done = opened(kind);
    let result;
    try {
      result = apply(original, self, args);
    } catch (error) {
      done();
      throw error;
    }
    try {
      apply(then, result, [done, done]);
    } catch (error) {
      done();
    }
    return result;
  };
  // Calls that answer through a success and an error callback, from `first`.
  const calledBack = (kind, first) => (original, self, args) => {
    const done = opened(kind);
    const settling = (callback) => function(...values) {
      done();
      if (typeof callback === "function") return apply(callback, this, values);
    };
    const success = args[first];
    const failure = args[first + 1];
    if (typeof success === "function") put(args, first, settling(success));
    if (typeof failure === "function" || failure === undefined || failure === null) {
      put(args, first + 1, settling(failure));
    }
    try {
      return apply(original, self, args);
    } catch (error) {
      done();
      throw error;
    }
  };
  // execCommand asks only to paste, and answers before it returns.
  const commanded = (original, self, args) => {
    if (args.length === 0) return apply(original, self, args);
    const command = text(args[0]);
    put(args, 0, command);
    if (apply(lower, command, []) !== "paste") return apply(original, self, args);
    const done = opened("clipboard");
    try {
      return apply(original, self, args);
    } finally {
      done();
    }
  };
  const prototype = (type) => self[type] && self[type].prototype;
  wrap(self.Notification, "requestPermission", promised("notifications"));
  wrap(prototype("PushManager"), "subscribe", promised("notifications"));
  wrap(prototype("Geolocation"), "getCurrentPosition", calledBack("geolocation", 0));
  wrap(prototype("Geolocation"), "watchPosition", calledBack("geolocation", 0));
  wrap(prototype("MediaDevices"), "getUserMedia", promised("media"));
  wrap(prototype("MediaDevices"), "getDisplayMedia", promised("media"));
  wrap(prototype("Navigator"), "getUserMedia", calledBack("media", 1));
  wrap(prototype("Navigator"), "webkitGetUserMedia", calledBack("media", 1));
  wrap(prototype("Clipboard"), "read", promised("clipboard"));
  wrap(prototype("Clipboard"), "readText", promised("clipboard"));
  wrap(prototype("Document"), "execCommand", commanded);
})";

// One document's reporter: the origin it was made with, shared by the document's
// two reporting functions for as long as either lives.
struct Reporter {
  Reporter(WebKitWebPage* web_page, std::string document_origin)
      : page(web_page), origin(std::move(document_origin)) {
    g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&page));
  }
  ~Reporter() {
    if (page) g_object_remove_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&page));
  }
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  WebKitWebPage* page;  // weak: the page outlives its frames' window objects
  std::string origin;
};

using SharedReporter = std::shared_ptr<Reporter>;

bool is_kind(const char* kind) {
  for (const char* known : {kAskerNotifications, kAskerLocation, kAskerMedia, kAskerClipboard}) {
    if (g_strcmp0(kind, known) == 0) return true;
  }
  return false;
}

// The page's next call number; calls of every frame of the page count on one.
std::uint64_t next_call(WebKitWebPage* page) {
  auto* calls = static_cast<std::uint64_t*>(g_object_get_data(G_OBJECT(page), kCallsKey));
  if (!calls) {
    calls = g_new0(std::uint64_t, 1);
    g_object_set_data_full(G_OBJECT(page), kCallsKey, calls, g_free);
  }
  return ++*calls;
}

void send(WebKitWebPage* page, const char* name, GVariant* parameters) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, parameters), nullptr,
                                       nullptr, nullptr);
}

// Returns the call's number; 0 when nothing was reported.
gdouble report(const char* kind, gpointer data) {
  Reporter& reporter = **static_cast<SharedReporter*>(data);
  if (!reporter.page || !is_kind(kind)) return 0;
  std::uint64_t call = next_call(reporter.page);
  send(reporter.page, kSitePermissionAskerMessage,
       g_variant_new(kSitePermissionAskerFormat, kind, reporter.origin.c_str(),
                     static_cast<guint64>(call)));
  return static_cast<gdouble>(call);
}

void settle(gdouble call, gpointer data) {
  Reporter& reporter = **static_cast<SharedReporter*>(data);
  if (!reporter.page || !(call >= 1)) return;
  send(reporter.page, kSitePermissionAskedMessage,
       g_variant_new(kSitePermissionAskedFormat, static_cast<guint64>(call)));
}

void forget(gpointer data) { delete static_cast<SharedReporter*>(data); }

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (!context) return;
  // The new document's origin, taken now: a wrapped function kept and called
  // after the frame has moved on still reports the document it belongs to.
  auto reporter = std::make_shared<Reporter>(page, frame_origin(frame));
  g_autoptr(JSCValue) reporting =
      jsc_value_new_function(context, nullptr, G_CALLBACK(report), new SharedReporter(reporter),
                             forget, G_TYPE_DOUBLE, 1, G_TYPE_STRING);
  g_autoptr(JSCValue) settling =
      jsc_value_new_function(context, nullptr, G_CALLBACK(settle), new SharedReporter(reporter),
                             forget, G_TYPE_NONE, 1, G_TYPE_DOUBLE);
  g_autoptr(JSCValue) wrap = jsc_context_evaluate(context, kWrapScript, -1);
  if (!wrap || !jsc_value_is_function(wrap)) {
    jsc_context_clear_exception(context);
    return;
  }
  g_autoptr(JSCValue) wrapped = jsc_value_function_call(wrap, JSC_TYPE_VALUE, reporting,
                                                        JSC_TYPE_VALUE, settling, G_TYPE_NONE);
  // Whatever fails here leaves the document's requests unreported, and so
  // refused.
  jsc_context_clear_exception(context);
}

}  // namespace

void report_site_permission_askers() {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}

}  // namespace vibrel::platform
