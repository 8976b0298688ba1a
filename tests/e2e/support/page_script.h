#pragma once
// Running JavaScript in a web view's page from a test and reading the result.

#include <webkit2/webkit2.h>

#include <chrono>
#include <expected>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

#include "main_loop.h"

namespace vibrel::e2e {

// The value of a script as JSON (undefined becomes null), or the text of the
// exception it threw, or "timed out". Prints readably in test failures.
class ScriptResult : public std::expected<nlohmann::json, std::string> {
 public:
  using std::expected<nlohmann::json, std::string>::expected;
};
void PrintTo(const ScriptResult& result, std::ostream* out);

ScriptResult evaluate(WebKitWebView* view, std::string_view script,
                      std::chrono::milliseconds timeout = kDefaultTimeout);

// Runs `body` as the body of an async function, so it may `await`, and
// returns the value its promise settles with.
ScriptResult evaluate_async(WebKitWebView* view, std::string_view body,
                            std::chrono::milliseconds timeout = kDefaultTimeout);

}  // namespace vibrel::e2e
