/*
 * Evaluates self.origin in the module's own script world and copies the text out, giving an empty
 * string on failure.
 */
#include "platform/gtk/web_extension/frame_origin.h"

#include "platform/gtk/web_extension/own_script_world.h"

namespace vibrel::platform {

std::string frame_origin(WebKitFrame* frame) {
  if (!frame) return {};
  g_autoptr(JSCContext) context =
      webkit_frame_get_js_context_for_script_world(frame, own_script_world());
  if (!context) return {};
  g_autoptr(JSCValue) origin = jsc_context_evaluate(context, "self.origin", -1);
  std::string out;
  if (origin && jsc_value_is_string(origin)) {
    g_autofree char* text = jsc_value_to_string(origin);
    if (text) out = text;
  }
  // A thrown exception would otherwise stay pending in this context, which later readers of the
  // frame share.
  jsc_context_clear_exception(context);
  return out;
}

}  // namespace vibrel::platform
