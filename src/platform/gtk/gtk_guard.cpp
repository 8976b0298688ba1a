/*
 * Moves each function to the heap so that GLib can carry it as a plain pointer, run it once behind
 * guarded() and free it through the destroy notify, whether it ran or not.
 */
#include "platform/gtk/gtk_guard.h"

#include <memory>
#include <utility>

namespace vibrel::platform {
namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  guarded("a main-thread task", *static_cast<Task*>(data));
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

void on_main_thread(std::function<void()> fn) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, new Task(std::move(fn)),
                             delete_task);
}

void post_to_main_thread(std::function<void()> fn) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task(std::move(fn)), delete_task);
}

}  // namespace vibrel::platform
