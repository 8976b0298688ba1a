#pragma once
// A fresh folder under the system's temporary directory, removed with all it
// holds when the object goes.

#include <filesystem>
#include <string_view>

namespace vibrel::e2e {

class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "vibrel-e2e");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vibrel::e2e
