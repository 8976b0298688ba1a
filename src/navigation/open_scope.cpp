/*
 * Decides an open request by running the deny entries and then the allow entries through one
 * shared matcher, so both lists read an entry the same way. An entry counts only when its glob
 * fits the target and its program condition holds. With both lists empty the answer is no.
 */
#include "navigation/open_scope.h"

#include <vector>

#include "access/glob_match.h"

namespace vibrel {
namespace {

bool application_holds(const nlohmann::json& entry, const std::optional<std::string>& program) {
  const auto found = entry.find(kApplicationScopeKey);
  if (found == entry.end() || found->is_null()) return !program.has_value();
  if (found->is_boolean()) return found->get<bool>();
  // An unnamed program equals no string, so an entry with "app": "viewer" doesn't match a plain
  // open. The comparison is exact, including case.
  if (found->is_string()) return program && *program == found->get_ref<const std::string&>();
  return false;
}

bool entry_matches(const nlohmann::json& entry, std::string_view target_key,
                   std::string_view target, const std::optional<std::string>& program) {
  if (!entry.is_object()) return false;
  // An entry without this key is skipped, so "url" and "path" entries can share one list.
  const auto pattern = entry.find(target_key);
  if (pattern == entry.end() || !pattern->is_string()) return false;
  return glob_match(pattern->get_ref<const std::string&>(), target) &&
         application_holds(entry, program);
}

bool any_matches(const std::vector<nlohmann::json>& entries, std::string_view target_key,
                 std::string_view target, const std::optional<std::string>& program) {
  for (const auto& entry : entries) {
    if (entry_matches(entry, target_key, target, program)) return true;
  }
  return false;
}

}  // namespace

bool open_scope_allows(const CommandScope& scope, std::string_view target_key,
                       std::string_view target, const std::optional<std::string>& program) {
  if (any_matches(scope.deny, target_key, target, program)) return false;
  return any_matches(scope.allow, target_key, target, program);
}

}  // namespace vibrel
