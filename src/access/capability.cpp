/*
 * Expands capabilities into the grant tables. Each capability first becomes a list of grant
 * entries, one for local pages and one per remote URL pattern; its permission references are then
 * followed, through sets if need be, down to single permissions, and the commands these allow or
 * deny receive copies of that list. One resolver serves the whole run, so grants of several
 * capabilities add up and scope ids stay unique. The first unknown reference or cyclic set ends
 * the run with an error, and no partial tables come out.
 */
#include "access/capability.h"

#include <set>
#include <string_view>
#include <utility>

#include "access/command_address.h"

namespace vibrel {
namespace {

constexpr std::string_view kUnknownPermission = "unknown permission ";
constexpr std::string_view kSetCycle = "permission set includes itself: ";

struct Reference {
  std::string facility;
  std::string identifier;
};

// "core:window:allow-title" is facility "core:window", identifier "allow-title".
std::optional<Reference> split_reference(std::string_view reference) {
  // The last colon splits, because a facility name may hold one itself. Text with no colon, or
  // with nothing on one side of it (":x", "x:"), gives nothing, and the caller reports it as an
  // unknown permission.
  const auto colon = reference.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == reference.size()) {
    return std::nullopt;
  }
  return Reference{std::string(reference.substr(0, colon)),
                   std::string(reference.substr(colon + 1))};
}

// Must drop the same prefix as command_address, so that scopes for "core:window" are filed under
// "window", the name a page's address carries.
std::string facility_key(std::string_view manifest_key) {
  if (manifest_key.starts_with(kCorePrefix)) manifest_key.remove_prefix(kCorePrefix.size());
  return std::string(manifest_key);
}

void append(std::vector<nlohmann::json>& to,
            const std::optional<std::vector<nlohmann::json>>& from) {
  if (from) to.insert(to.end(), from->begin(), from->end());
}

class Resolver {
 public:
  explicit Resolver(const PermissionManifests& manifests) : manifests_(manifests) {}

  std::expected<void, CapabilityError> add(const Capability& capability) {
    std::vector<GrantEntry> entries;
    // With neither local pages nor remote URLs the list stays empty: the references are still
    // checked, but no command gains an entry.
    if (capability.local) {
      entries.push_back(
          {ExecutionContext::Local, {}, capability.windows, capability.web_views, {}});
    }
    for (const auto& url : capability.remote_urls) {
      entries.push_back(
          {ExecutionContext::Remote, url, capability.windows, capability.web_views, {}});
    }
    for (const auto& reference : capability.permissions) {
      std::set<std::string> visiting;
      if (auto added = add_reference(reference, entries, visiting); !added) return added;
    }
    return {};
  }

  GrantTables take() && { return std::move(tables_); }

 private:
  // A reference names a permission or a set; sets may name further sets, in
  // this manifest by bare identifier or in another one in full.
  std::expected<void, CapabilityError> add_reference(std::string_view reference,
                                                     const std::vector<GrantEntry>& entries,
                                                     std::set<std::string>& visiting) {
    auto ref = split_reference(reference);
    const auto manifest = ref ? manifests_.find(ref->facility) : manifests_.end();
    if (manifest == manifests_.end()) return unknown(reference);

    const auto& set = manifest->second.default_set;
    if (ref->identifier == set.identifier) {
      const std::string key(reference);
      // `visiting` holds the sets on the current path. Members are written out in full before the
      // recursion, so a failed insert means this set is already being expanded.
      if (!visiting.insert(key).second) {
        return std::unexpected(CapabilityError{std::string(kSetCycle) + key});
      }
      for (const auto& member : set.permissions) {
        const auto full =
            member.find(':') == std::string::npos ? manifest->first + ":" + member : member;
        if (auto added = add_reference(full, entries, visiting); !added) return added;
      }
      // Leaving the path lets two sibling sets name the same third set without that counting as a
      // cycle.
      visiting.erase(key);
      return {};
    }

    const auto permission = manifest->second.permissions.find(ref->identifier);
    if (permission == manifest->second.permissions.end()) return unknown(reference);
    add_permission(manifest->first, permission->second, entries);
    return {};
  }

  // `entries` is taken by value because the scope id is written into it; the next permission must
  // start from entries without one.
  void add_permission(const std::string& manifest_key, const Permission& permission,
                      std::vector<GrantEntry> entries) {
    const bool has_scope = permission.scope.allow || permission.scope.deny;
    const bool has_commands =
        !permission.commands_allowed.empty() || !permission.commands_denied.empty();
    // Scope values without commands apply facility-wide: they join the global scope, and the
    // windows and contexts of the entries play no part.
    if (has_scope && !has_commands) {
      auto& global = tables_.global_scopes[facility_key(manifest_key)];
      append(global.allow, permission.scope.allow);
      append(global.deny, permission.scope.deny);
      return;
    }
    if (has_scope) {
      const ScopeId id = next_scope_++;
      auto& scope = tables_.command_scopes[id];
      append(scope.allow, permission.scope.allow);
      append(scope.deny, permission.scope.deny);
      for (auto& entry : entries) entry.scope = id;
    }
    for (const auto& command : permission.commands_allowed) {
      auto& list = tables_.allowed[command_address(manifest_key, command)];
      list.insert(list.end(), entries.begin(), entries.end());
    }
    for (const auto& command : permission.commands_denied) {
      auto& list = tables_.denied[command_address(manifest_key, command)];
      list.insert(list.end(), entries.begin(), entries.end());
    }
  }

  static std::unexpected<CapabilityError> unknown(std::string_view reference) {
    return std::unexpected(
        CapabilityError{std::string(kUnknownPermission) + std::string(reference)});
  }

  const PermissionManifests& manifests_;
  GrantTables tables_;
  ScopeId next_scope_ = 1;
};

}  // namespace

std::expected<GrantTables, CapabilityError> resolve_capabilities(
    std::span<const Capability> capabilities, const PermissionManifests& manifests) {
  Resolver resolver(manifests);
  for (const auto& capability : capabilities) {
    if (auto added = resolver.add(capability); !added) return std::unexpected(added.error());
  }
  return std::move(resolver).take();
}

}  // namespace vibrel
