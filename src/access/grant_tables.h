#pragma once
// The resolved permissions the bridge judges calls by, keyed by full command
// address ("plugin:window|set_title").

#include <map>
#include <string>
#include <vector>

#include "access/facility.h"
#include "access/grant_entry.h"

namespace vibrel {

struct GrantTables {
  std::map<std::string, std::vector<GrantEntry>> allowed;
  std::map<std::string, std::vector<GrantEntry>> denied;
  std::map<ScopeId, CommandScope> command_scopes;
  std::map<std::string, CommandScope> global_scopes;  // keyed by facility name as pages write it

  bool operator==(const GrantTables&) const = default;
};

}  // namespace vibrel
