#pragma once
// The grant tables as the running application holds them: read by the bridge's
// dispatcher, each lookup under a lock of its own so that no lock is held while
// a command runs.

#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "access/grant_tables.h"
#include "access/judge_command.h"

namespace vibrel {

class AccessControl {
 public:
  explicit AccessControl(GrantTables tables, bool app_manifest_exists = false)
      : tables_(std::move(tables)), app_manifest_exists_(app_manifest_exists) {}

  bool app_manifest_exists() const { return app_manifest_exists_; }

  std::optional<std::vector<GrantEntry>> judge_command(std::string_view address,
                                                       std::string_view window,
                                                       std::string_view web_view,
                                                       const PageOrigin& origin) const {
    std::lock_guard lock(mutex_);
    return vibrel::judge_command(tables_, address, window, web_view, origin);
  }

  CommandScope command_scope(std::string_view facility,
                             const std::vector<GrantEntry>& permission) const {
    std::lock_guard lock(mutex_);
    return vibrel::command_scope(tables_, facility, permission);
  }

 private:
  GrantTables tables_;
  bool app_manifest_exists_;
  mutable std::mutex mutex_;
};

}  // namespace vibrel
