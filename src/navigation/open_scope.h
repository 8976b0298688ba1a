#pragma once
// The scope of the launcher's open commands: which targets a page may have the
// desktop open, and with which program. Each scope value is an object
//   {"url": glob}  or  {"path": glob}, optionally with "app":
//     absent (or null)  holds only when no program is named,
//     true / false      holds always / never,
//     "name"            holds only when exactly that program is named.
// Deny values are tested first and any match refuses; then the allow values,
// where any match permits. A value that is not of this form matches nothing.

#include <optional>
#include <string>
#include <string_view>

#include "access/facility.h"

namespace vibrel {

inline constexpr std::string_view kUrlScopeKey = "url";
inline constexpr std::string_view kPathScopeKey = "path";
inline constexpr std::string_view kApplicationScopeKey = "app";

bool open_scope_allows(const CommandScope& scope, std::string_view target_key,
                       std::string_view target, const std::optional<std::string>& program);

}  // namespace vibrel
