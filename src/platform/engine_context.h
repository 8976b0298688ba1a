#pragma once
// One web-engine context: the engine's profile for one user-data folder,
// shared by every web view created with it.

#include <filesystem>
#include <optional>

namespace vibrel::platform {

class EngineContext {
 public:
  virtual ~EngineContext() = default;
  // The folder the profile lives in; none when the engine's default applies.
  virtual const std::optional<std::filesystem::path>& user_data_folder() const = 0;
};

}  // namespace vibrel::platform
