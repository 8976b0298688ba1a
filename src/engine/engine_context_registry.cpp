/*
 * Maps each folder to one engine context and the set of labels using it, with a mutex held around
 * every access to the map.
 */
#include "engine/engine_context_registry.h"

#include <utility>

namespace vibrel {

// Only the source is locked, as no other thread can know the new object yet.
EngineContextRegistry::EngineContextRegistry(EngineContextRegistry&& other) noexcept {
  std::lock_guard lock(other.mutex_);
  entries_ = std::move(other.entries_);
}

EngineContextRegistry& EngineContextRegistry::operator=(EngineContextRegistry&& other) noexcept {
  if (this != &other) {
    // Locks both mutexes without deadlock, even if two threads assign the same pair in opposite
    // directions.
    std::scoped_lock lock(mutex_, other.mutex_);
    entries_ = std::move(other.entries_);
  }
  return *this;
}

std::expected<std::shared_ptr<platform::EngineContext>, platform::Error>
EngineContextRegistry::acquire(const Folder& folder, const std::string& label,
                               const Factory& create) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(folder);
  if (found == entries_.end()) {
    auto context = create();
    if (!context) return std::unexpected(std::move(context.error()));
    found = entries_.emplace(folder, Entry{std::move(*context), {}}).first;
  }
  // Labels form a set, so acquiring twice with one label records it once.
  found->second.labels.insert(label);
  return found->second.context;
}

std::set<std::string> EngineContextRegistry::labels(const Folder& folder) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(folder);
  return found == entries_.end() ? std::set<std::string>{} : found->second.labels;
}

std::size_t EngineContextRegistry::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace vibrel
