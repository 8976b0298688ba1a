#pragma once
// What the window says about downloads that have ended: a bar inside it,
// never a dialog. Downloads that end while the bar is up join it, so several
// finishing together make one notice; it leaves by itself a while after the
// last of them, unless the pointer rests on it.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace vibrel::platform {

inline constexpr std::chrono::seconds kDownloadNoticeShown{8};

class DownloadNotice {
 public:
  // A download was saved at `path` (its folder and name as the user sees them).
  void saved(const std::string& path);
  // A download meant for `path` could not be saved, for `reason` ("disk full").
  void failed(const std::string& path, std::string reason);
  // The bar has gone: the next download starts a notice of its own.
  void closed();

  bool empty() const { return saved_.empty() && failed_.empty(); }
  // "Saved quarterly-report.pdf to Downloads", "3 files saved to Downloads",
  // "Could not save quarterly-report.pdf: disk full", or saved and failed
  // together, one sentence after the other.
  std::string text() const;
  // The files "Show in folder" selects: those saved. None offers no button.
  const std::vector<std::string>& saved_paths() const { return saved_; }

 private:
  struct Failure {
    std::string path;
    std::string reason;
  };
  std::vector<std::string> saved_;
  std::vector<Failure> failed_;
};

// The reason a failed download gives, in the user's words, from the engine's
// error: a full disk says "disk full" whatever the engine calls it.
std::string download_failure_reason(bool no_space, const std::string& engine_message);

}  // namespace vibrel::platform
