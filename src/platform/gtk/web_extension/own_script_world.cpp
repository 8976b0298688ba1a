#include "platform/gtk/web_extension/own_script_world.h"

namespace vibrel::platform {
namespace {

constexpr char kWorldName[] = "vibrel-own";

}  // namespace

WebKitScriptWorld* own_script_world() {
  // Kept on purpose, for the process's life.
  static WebKitScriptWorld* const world = webkit_script_world_new_with_name(kWorldName);
  return world;
}

}  // namespace vibrel::platform
