#pragma once
// The module's own script world, one for the life of the web process. Its
// globals are its own in each frame: the page's scripts can neither reach nor
// change what a script run there sees. Every reader and watcher of the module
// shares it, so that a document gets one set of such globals, not one each.

#include <webkit2/webkit-web-extension.h>

namespace vibrel::platform {

WebKitScriptWorld* own_script_world();

}  // namespace vibrel::platform
