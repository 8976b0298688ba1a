#pragma once
// A facility: a named group of page-callable commands (for example `launcher`),
// reached from pages only through the bridge, and only after the call has been
// judged against the grant tables.

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "access/grant_entry.h"

namespace vibrel {

// The scope values that reach a command: the values of the command scopes the
// matching grant entries name, plus the facility's global scope.
struct CommandScope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;

  bool operator==(const CommandScope&) const = default;
};

// One judged call, as a facility receives it.
struct CommandCall {
  std::string command;                 // the part after "|"
  nlohmann::json arguments;            // always an object
  std::vector<GrantEntry> permission;  // the matching grant entries
  CommandScope scope;
};

// How a facility answers: resolve with a JSON value or reject with a text. Called
// exactly once, on any thread.
using CommandReply = std::function<void(std::expected<nlohmann::json, std::string>)>;

class Facility {
 public:
  virtual ~Facility() = default;
  // The name pages use after "plugin:" (for example "launcher").
  virtual std::string_view name() const = 0;
  // Script run in every page before the page's own scripts; empty for none.
  virtual std::string page_script() const { return {}; }
  // Takes the call and returns true, answering through `reply` (now or later);
  // returns false when the facility has no such command (reply not called).
  virtual bool handle(CommandCall call, CommandReply reply) = 0;
};

}  // namespace vibrel
