#pragma once
// Judging one page call against the grant tables.

#include <optional>
#include <string_view>
#include <vector>

#include "access/grant_entry.h"
#include "access/grant_tables.h"
#include "access/page_origin.h"

namespace vibrel {

// Whether the grant tables decide this call at all. Application commands from
// local pages only need a grant when the application publishes its own
// manifest; the bridge's channel fetch never does.
bool permission_check_applies(std::string_view address, const PageOrigin& origin,
                              bool app_manifest_exists);

// The grant entries that give the call its permission, or nothing: a matching
// denied entry wins, then the allowed entries for this origin whose window or
// web-view patterns match the caller.
std::optional<std::vector<GrantEntry>> judge_command(const GrantTables& tables,
                                                     std::string_view address,
                                                     std::string_view window,
                                                     std::string_view web_view,
                                                     const PageOrigin& origin);

// The scope values that reach a command called with `permission`: those of the
// command scopes the entries name, then the facility's global scope.
CommandScope command_scope(const GrantTables& tables, std::string_view facility,
                           const std::vector<GrantEntry>& permission);

}  // namespace vibrel
