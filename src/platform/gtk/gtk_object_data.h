#pragma once
// A value of ours kept on a GLib object (a web view, a web page) under a key:
// made on first use, deleted with the object.

#include <glib-object.h>

#include <utility>

namespace vibrel::platform {

// The object's value under `key`; made from `args` when there is none yet.
template <typename T, typename... Args>
T& object_data(gpointer object, const char* key, Args&&... args) {
  auto* data = static_cast<T*>(g_object_get_data(G_OBJECT(object), key));
  if (!data) {
    data = new T(std::forward<Args>(args)...);
    g_object_set_data_full(G_OBJECT(object), key, data,
                           [](gpointer value) { delete static_cast<T*>(value); });
  }
  return *data;
}

}  // namespace vibrel::platform
