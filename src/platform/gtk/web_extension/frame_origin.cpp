#include "platform/gtk/web_extension/frame_origin.h"

namespace vibrel::platform {
namespace {

constexpr char kWorldName[] = "vibrel-frame-origin";

WebKitScriptWorld* origin_world() {
  // One world for the life of the web process, kept on purpose.
  static WebKitScriptWorld* const world = webkit_script_world_new_with_name(kWorldName);
  return world;
}

}  // namespace

std::string frame_origin(WebKitFrame* frame) {
  if (!frame) return {};
  g_autoptr(JSCContext) context =
      webkit_frame_get_js_context_for_script_world(frame, origin_world());
  if (!context) return {};
  g_autoptr(JSCValue) origin = jsc_context_evaluate(context, "self.origin", -1);
  std::string out;
  if (origin && jsc_value_is_string(origin)) {
    g_autofree char* text = jsc_value_to_string(origin);
    if (text) out = text;
  }
  jsc_context_clear_exception(context);
  return out;
}

}  // namespace vibrel::platform
