/*
 * Judges a page's call against the grant tables and collects the scope values that go with it.
 * judge_command returns the entries that permit the call, and command_scope takes such entries to
 * find the command scopes they name, then adds the facility's global scope. Neither changes the
 * tables.
 */
#include "access/judge_command.h"

#include <algorithm>
#include <string>

#include "access/command_address.h"
#include "access/glob_match.h"

namespace vibrel {
namespace {

bool context_matches(const GrantEntry& entry, const PageOrigin& origin) {
  if (entry.context != origin.context) return false;
  return entry.context == ExecutionContext::Local || glob_match(entry.url_pattern, origin.url);
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [label](const std::string& pattern) { return glob_match(pattern, label); });
}

template <typename Map, typename Key>
const typename Map::mapped_type* find(const Map& map, const Key& key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

void append(std::vector<nlohmann::json>& to, const std::vector<nlohmann::json>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

bool permission_check_applies(std::string_view address, const PageOrigin& origin,
                              bool app_manifest_exists) {
  // Has to come before the prefix test, since this address starts with "plugin:" as well and would
  // be checked.
  if (address == kChannelFetchAddress) return false;
  if (address.starts_with(kPluginPrefix)) return true;
  return origin.context == ExecutionContext::Remote || app_manifest_exists;
}

std::optional<std::vector<GrantEntry>> judge_command(const GrantTables& tables,
                                                     std::string_view address,
                                                     std::string_view window,
                                                     std::string_view web_view,
                                                     const PageOrigin& origin) {
  const std::string key(address);
  // Denials are matched by context alone, not by window or web view, and one match refuses the
  // call whatever is granted.
  if (const auto* denied = find(tables.denied, key)) {
    for (const auto& entry : *denied) {
      if (context_matches(entry, origin)) return std::nullopt;
    }
  }
  const auto* allowed = find(tables.allowed, key);
  if (!allowed) return std::nullopt;
  std::vector<GrantEntry> kept;
  for (const auto& entry : *allowed) {
    // One matching label is enough: windows {"main"} with no web-view patterns permits any web
    // view in "main". An entry with both lists empty matches nothing.
    if (context_matches(entry, origin) &&
        (any_matches(entry.windows, window) || any_matches(entry.web_views, web_view))) {
      kept.push_back(entry);
    }
  }
  // No match is refused the same way as an unknown command, so a returned list holds at least one
  // entry.
  if (kept.empty()) return std::nullopt;
  return kept;
}

CommandScope command_scope(const GrantTables& tables, std::string_view facility,
                           const std::vector<GrantEntry>& permission) {
  CommandScope scope;
  for (const auto& entry : permission) {
    if (!entry.scope) continue;
    if (const auto* values = find(tables.command_scopes, *entry.scope)) {
      append(scope.allow, values->allow);
      append(scope.deny, values->deny);
    }
  }
  // `facility` must be the name without "core:", as global scopes are keyed.
  if (const auto* global = find(tables.global_scopes, std::string(facility))) {
    append(scope.allow, global->allow);
    append(scope.deny, global->deny);
  }
  return scope;
}

}  // namespace vibrel
