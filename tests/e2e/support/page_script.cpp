/*
 * Makes WebKit's asynchronous script calls look synchronous. Each public function hands wait_for a
 * starter and the matching finish function; wait_for then runs the main loop until on_finished has
 * stored a result or the time is up.
 */
#include "page_script.h"

#include <memory>
#include <optional>

namespace vibrel::e2e {
namespace {

using Result = ScriptResult;
using Finish = JSCValue* (*)(WebKitWebView*, GAsyncResult*, GError**);

// Outlives a test that gave up waiting: the engine may still answer later.
struct Pending {
  std::optional<Result> result;
  // Must belong to the call that was started, since each WebKit call has its own finish function.
  Finish finish;
};

// Undefined has no JSON form, so it is turned into null before conversion. Parsing reports errors
// by a discarded value, not an exception, which must not escape through WebKit's C callback.
Result to_result(JSCValue* value, GError* error) {
  if (!value) return std::unexpected(error ? std::string(error->message) : "no result");
  if (jsc_value_is_undefined(value)) return nlohmann::json(nullptr);
  g_autofree gchar* json = jsc_value_to_json(value, 0);
  if (!json) return nlohmann::json(nullptr);
  auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded()) return std::unexpected(std::string("not JSON: ") + json);
  return parsed;
}

void on_finished(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes over the heap-allocated shared pointer made in wait_for, so the callback's share is
  // released on return.
  std::unique_ptr<std::shared_ptr<Pending>> pending(static_cast<std::shared_ptr<Pending>*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value = (*pending)->finish(WEBKIT_WEB_VIEW(source), result, &error);
  (*pending)->result = to_result(value, error);
}

template <typename Start>
Result wait_for(Finish finish, std::chrono::milliseconds timeout, Start start) {
  auto pending = std::make_shared<Pending>(Pending{std::nullopt, finish});
  // The callback gets its own share of the state, so a late answer still has somewhere to go after
  // a timeout.
  start(new std::shared_ptr<Pending>(pending));
  if (!run_until([&] { return pending->result.has_value(); }, timeout)) {
    return std::unexpected(std::string("timed out"));
  }
  return *pending->result;
}

}  // namespace

// GoogleTest finds this through the namespace of its argument.
void PrintTo(const ScriptResult& result, std::ostream* out) {
  if (result) {
    *out << result->dump();
  } else {
    *out << "error: " << result.error();
  }
}

Result evaluate(WebKitWebView* view, std::string_view script, std::chrono::milliseconds timeout) {
  // The copy is null-terminated, as the length of -1 below requires.
  std::string text(script);
  return wait_for(webkit_web_view_evaluate_javascript_finish, timeout, [&](gpointer data) {
    webkit_web_view_evaluate_javascript(view, text.c_str(), -1, nullptr, nullptr, nullptr,
                                        on_finished, data);
  });
}

Result evaluate_async(WebKitWebView* view, std::string_view body,
                      std::chrono::milliseconds timeout) {
  std::string text(body);
  return wait_for(
      webkit_web_view_call_async_javascript_function_finish, timeout, [&](gpointer data) {
        webkit_web_view_call_async_javascript_function(view, text.c_str(), -1, nullptr, nullptr,
                                                       nullptr, nullptr, on_finished, data);
      });
}

}  // namespace vibrel::e2e
