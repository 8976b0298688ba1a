#pragma once
// One grant of a command to pages: the execution context it holds for, the
// windows and web views it is limited to, and the command scope it carries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "access/execution_context.h"

namespace vibrel {

using ScopeId = std::uint64_t;

struct GrantEntry {
  ExecutionContext context = ExecutionContext::Local;
  std::string url_pattern;             // glob over the page's whole URL; Remote only
  std::vector<std::string> windows;    // glob patterns over window labels
  std::vector<std::string> web_views;  // glob patterns over web-view labels
  std::optional<ScopeId> scope;        // key into the command scopes

  bool operator==(const GrantEntry&) const = default;
};

}  // namespace vibrel
