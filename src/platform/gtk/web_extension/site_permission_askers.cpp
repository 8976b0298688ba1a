#include "platform/gtk/web_extension/site_permission_askers.h"

#include <webkit2/webkit-web-extension.h>

namespace vibrel::platform {
namespace {

// Called with the reporting function; replaces each way of asking with one that
// reports, then asks. Everything it uses is taken before the page's scripts
// run, so a page cannot reach the unwrapped functions through it. The frame's
// address comes from the engine, never from the page.
constexpr char kWrapScript[] = R"((report) => {
  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const wrap = (holder, name, kind) => {
    const original = holder && holder[name];
    if (typeof original !== "function") return;
    const wrapped = {[name](...args) {
      report(kind);
      return apply(original, this, args);
    }}[name];
    define(holder, name, {value: wrapped, writable: true, configurable: true});
  };
  const prototype = (type) => self[type] && self[type].prototype;
  wrap(self.Notification, "requestPermission", "notifications");
  wrap(prototype("Geolocation"), "getCurrentPosition", "geolocation");
  wrap(prototype("Geolocation"), "watchPosition", "geolocation");
  wrap(prototype("MediaDevices"), "getUserMedia", "media");
  wrap(prototype("MediaDevices"), "getDisplayMedia", "media");
  wrap(prototype("Clipboard"), "read", "clipboard");
  wrap(prototype("Clipboard"), "readText", "clipboard");
})";

struct Reporter {
  WebKitWebPage* page;  // weak: the page outlives its frames' window objects
  WebKitFrame* frame;   // held
};

void report(const char* kind, gpointer data) {
  auto* reporter = static_cast<Reporter*>(data);
  if (!kind || !reporter->page) return;
  const char* uri = webkit_frame_get_uri(reporter->frame);
  webkit_web_page_send_message_to_view(
      reporter->page,
      webkit_user_message_new(kSitePermissionAskerMessage,
                              g_variant_new(kSitePermissionAskerFormat, kind, uri ? uri : "")),
      nullptr, nullptr, nullptr);
}

void forget_reporter(gpointer data) {
  auto* reporter = static_cast<Reporter*>(data);
  if (reporter->page)
    g_object_remove_weak_pointer(G_OBJECT(reporter->page),
                                 reinterpret_cast<gpointer*>(&reporter->page));
  g_object_unref(reporter->frame);
  delete reporter;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* reporter = new Reporter{page, WEBKIT_FRAME(g_object_ref(frame))};
  g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&reporter->page));
  g_autoptr(JSCValue) reporting =
      jsc_value_new_function(context, nullptr, G_CALLBACK(report), reporter, forget_reporter,
                             G_TYPE_NONE, 1, G_TYPE_STRING);
  g_autoptr(JSCValue) wrap = jsc_context_evaluate(context, kWrapScript, -1);
  if (!wrap || !jsc_value_is_function(wrap)) {
    jsc_context_clear_exception(context);
    return;
  }
  g_autoptr(JSCValue) wrapped =
      jsc_value_function_call(wrap, JSC_TYPE_VALUE, reporting, G_TYPE_NONE);
  // Whatever fails here leaves the frame's requests taken as the page's.
  jsc_context_clear_exception(context);
}

}  // namespace

void report_site_permission_askers() {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}

}  // namespace vibrel::platform
