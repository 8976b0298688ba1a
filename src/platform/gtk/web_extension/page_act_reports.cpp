#include "platform/gtk/web_extension/page_act_reports.h"

#include <webkit2/webkit-web-extension.h>

#include <string>

#include "platform/gtk/web_extension/frame_origin.h"
#include "platform/gtk/web_extension/own_script_world.h"
#include "platform/page_act.h"

namespace vibrel::platform {
namespace {

// Called with the asking and the done function; replaces each call with one
// that asks first and returns the refusal's value when refused. Everything it
// uses is taken before the page's scripts run.
constexpr char kWrapScript[] = R"((ask, done) => {
  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const wrap = (name, refused) => {
    const original = self[name];
    if (typeof original !== "function") return;
    const wrapped = {[name](...args) {
      if (!ask(name)) return refused;
      try {
        return apply(original, this, args);
      } finally {
        done(name);
      }
    }}[name];
    define(self, name, {value: wrapped, writable: true, configurable: true, enumerable: true});
  };
  wrap("alert", undefined);
  wrap("confirm", false);
  wrap("prompt", null);
  wrap("print", undefined);
  // A frame of another site calling the top window's close gets the engine's
  // own function (cross-origin access never sees a page's replacement), so its
  // call goes unreported, and the view refuses it.
  wrap("close", undefined);
})";

// Read in a world of the extension's own, where the page's scripts cannot
// change what they return.
// The top frame's origin, when this frame may see it: a frame of another
// origin may not, and gets nothing.
constexpr char kTopOriginScript[] =
    "(() => { try { return self.top.origin; } catch { return ''; } })()";
constexpr char kUserActionScript[] =
    "(() => { const a = navigator.userActivation; return !!(a && a.isActive); })()";

// Shared by the frame's two functions; the last one to go frees it.
struct Asker {
  WebKitWebPage* page;       // weak: the page outlives its frames' window objects
  WebKitFrame* frame;        // held
  std::string origin;        // of the document the functions were made for
  int users = 2;
};

JSCValue* evaluate(WebKitFrame* frame, const char* script) {
  g_autoptr(JSCContext) context =
      webkit_frame_get_js_context_for_script_world(frame, own_script_world());
  if (!context) return nullptr;
  JSCValue* value = jsc_context_evaluate(context, script, -1);
  jsc_context_clear_exception(context);
  return value;
}

std::string text_of(WebKitFrame* frame, const char* script) {
  g_autoptr(JSCValue) value = evaluate(frame, script);
  if (!value || !jsc_value_is_string(value)) return {};
  g_autofree gchar* text = jsc_value_to_string(value);
  return text ? text : "";
}

bool has_user_action(WebKitFrame* frame) {
  g_autoptr(JSCValue) value = evaluate(frame, kUserActionScript);
  return value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
}

void send(WebKitWebPage* page, const char* name, GVariant* parameters) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, parameters), nullptr,
                                       nullptr, nullptr);
}

gboolean ask(const char* act, gpointer data) {
  auto* asker = static_cast<Asker*>(data);
  if (!act || !asker->page) return FALSE;
  try {
    if (!acts_for_page(asker->origin, text_of(asker->frame, kTopOriginScript))) {
      return FALSE;
    }
    send(asker->page, kPageActMessage,
         g_variant_new(kPageActFormat, act, asker->origin.c_str(),
                       has_user_action(asker->frame)));
    return TRUE;
  } catch (...) {
    return FALSE;  // out of memory: refusing is the safe answer
  }
}

void done(const char* act, gpointer data) {
  auto* asker = static_cast<Asker*>(data);
  if (!act || !asker->page) return;
  send(asker->page, kPageActDoneMessage, g_variant_new(kPageActDoneFormat, act));
}

void release(gpointer data) {
  auto* asker = static_cast<Asker*>(data);
  if (--asker->users > 0) return;
  if (asker->page) {
    g_object_remove_weak_pointer(G_OBJECT(asker->page), reinterpret_cast<gpointer*>(&asker->page));
  }
  g_object_unref(asker->frame);
  delete asker;
}

void on_window_object_cleared(WebKitScriptWorld* default_world, WebKitWebPage* page,
                              WebKitFrame* frame, gpointer) {
  g_autoptr(JSCContext) context =
      webkit_frame_get_js_context_for_script_world(frame, default_world);
  auto* asker = new Asker{page, WEBKIT_FRAME(g_object_ref(frame)), frame_origin(frame)};
  g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&asker->page));
  g_autoptr(JSCValue) asking = jsc_value_new_function(context, nullptr, G_CALLBACK(ask), asker,
                                                      release, G_TYPE_BOOLEAN, 1, G_TYPE_STRING);
  g_autoptr(JSCValue) finished = jsc_value_new_function(context, nullptr, G_CALLBACK(done), asker,
                                                        release, G_TYPE_NONE, 1, G_TYPE_STRING);
  g_autoptr(JSCValue) wrap = jsc_context_evaluate(context, kWrapScript, -1);
  if (wrap && jsc_value_is_function(wrap)) {
    g_autoptr(JSCValue) wrapped = jsc_value_function_call(wrap, JSC_TYPE_VALUE, asking,
                                                          JSC_TYPE_VALUE, finished, G_TYPE_NONE);
  }
  // Whatever fails here leaves the frame's calls unreported, so refused.
  jsc_context_clear_exception(context);
}

}  // namespace

void report_page_acts() {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}

}  // namespace vibrel::platform
