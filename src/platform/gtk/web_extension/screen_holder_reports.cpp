#include "platform/gtk/web_extension/screen_holder_reports.h"

#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/web_extension/frame_origin.h"
#include "platform/gtk/web_extension/own_script_world.h"

namespace vibrel::platform {
namespace {

// Called with the reporting function, in the module's own world, before any
// script of the page runs: these listeners come first at the window, where an
// event's path begins, so no listener of the page can stop them. The state
// read is the engine's, never anything an event carries; events a page makes
// up are not heard.
constexpr char kWatchScript[] = R"((report) => {
  let depth = 0;
  for (let w = self; w !== w.parent; w = w.parent) ++depth;
  const fullScreen = () =>
    report("full-screen", depth, !!(document.fullscreenElement ?? document.webkitFullscreenElement));
  const pointer = () => report("pointer-lock", depth, !!document.pointerLockElement);
  const watch = (type, changed) =>
    addEventListener(type, (event) => { if (event.isTrusted) changed(); }, true);
  watch("fullscreenchange", fullScreen);
  watch("webkitfullscreenchange", fullScreen);
  watch("pointerlockchange", pointer);
})";

// One document's reporter, for as long as its function lives.
struct Reporter {
  Reporter(WebKitWebPage* web_page, std::string document_site)
      : page(web_page), site(std::move(document_site)) {
    g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&page));
  }
  ~Reporter() {
    if (page) g_object_remove_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&page));
  }
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  WebKitWebPage* page;  // weak: the page outlives its frames' window objects
  std::string site;
};

void report(const char* what, gdouble depth, gboolean held, gpointer data) {
  auto& reporter = *static_cast<Reporter*>(data);
  if (!reporter.page || !what) return;
  if (g_strcmp0(what, kHoldsFullScreen) != 0 && g_strcmp0(what, kHoldsPointer) != 0) return;
  GVariant* parameters =
      g_variant_new(kScreenHolderFormat, what, reporter.site.c_str(), depth, held);
  webkit_web_page_send_message_to_view(reporter.page,
                                       webkit_user_message_new(kScreenHolderMessage, parameters),
                                       nullptr, nullptr, nullptr);
}

void forget(gpointer data) { delete static_cast<Reporter*>(data); }

// The document's origin, taken as its window object is made; a sandboxed
// frame's opaque origin names nothing, its address still does.
std::string document_site(WebKitFrame* frame) {
  std::string origin = frame_origin(frame);
  if (origin != "null") return origin;
  const gchar* uri = webkit_frame_get_uri(frame);
  return uri ? uri : "";
}

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  g_autoptr(JSCContext) context =
      webkit_frame_get_js_context_for_script_world(frame, own_script_world());
  if (!context) return;
  g_autoptr(JSCValue) reporting = jsc_value_new_function(
      context, nullptr, G_CALLBACK(report), new Reporter(page, document_site(frame)), forget,
      G_TYPE_NONE, 3, G_TYPE_STRING, G_TYPE_DOUBLE, G_TYPE_BOOLEAN);
  g_autoptr(JSCValue) watch = jsc_context_evaluate(context, kWatchScript, -1);
  if (watch && jsc_value_is_function(watch)) {
    g_autoptr(JSCValue) ignored =
        jsc_value_function_call(watch, JSC_TYPE_VALUE, reporting, G_TYPE_NONE);
  }
  // Whatever fails here leaves the document unreported: its full screen is
  // named after the page.
  jsc_context_clear_exception(context);
}

}  // namespace

void report_screen_holders() {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}

}  // namespace vibrel::platform
