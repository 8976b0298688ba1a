#pragma once
// One shared engine context per user-data folder, and the labels of the web
// views using it. A second web view with the same folder shares the first one's
// engine (and its profile) instead of starting another.

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/engine_context.h"
#include "platform/error.h"

namespace vibrel {

class EngineContextRegistry {
 public:
  using Folder = std::optional<std::filesystem::path>;  // none: the engine's default
  using Factory =
      std::function<std::expected<std::shared_ptr<platform::EngineContext>, platform::Error>()>;

  EngineContextRegistry() = default;
  EngineContextRegistry(EngineContextRegistry&& other) noexcept;
  EngineContextRegistry& operator=(EngineContextRegistry&& other) noexcept;

  // The context for `folder`, made by `create` when there is none yet; `label`
  // is added to its users either way. A failed creation leaves no entry.
  // `create` runs under the registry's lock, so it must not come back here.
  std::expected<std::shared_ptr<platform::EngineContext>, platform::Error> acquire(
      const Folder& folder, const std::string& label, const Factory& create);

  // The labels using the context of `folder`; empty when there is none.
  std::set<std::string> labels(const Folder& folder) const;
  std::size_t size() const;

 private:
  struct Entry {
    std::shared_ptr<platform::EngineContext> context;
    std::set<std::string> labels;
  };
  mutable std::mutex mutex_;
  std::map<Folder, Entry> entries_;
};

}  // namespace vibrel
