/*
 * Collects the outcomes of ended downloads in two lists and builds the text from them on demand,
 * so the wording follows the current counts. Closing the notice empties both lists.
 */
#include "platform/download_notice.h"

#include <filesystem>

#include "platform/utf8_path.h"

namespace vibrel::platform {
namespace {

std::string name_of(const std::string& path) {
  return path_to_utf8(path_from_utf8(path).filename());
}

std::string folder_name_of(const std::string& path) {
  // For "/srv/Downloads/a.pdf", parent_path() drops the file name and filename() then leaves
  // "Downloads".
  return path_to_utf8(path_from_utf8(path).parent_path().filename());
}

}  // namespace

void DownloadNotice::saved(const std::string& path) { saved_.push_back(path); }

void DownloadNotice::failed(const std::string& path, std::string reason) {
  failed_.push_back({path, std::move(reason)});
}

void DownloadNotice::closed() {
  saved_.clear();
  failed_.clear();
}

std::string DownloadNotice::text() const {
  std::string out;
  if (saved_.size() == 1) {
    out = "Saved " + name_of(saved_.front()) + " to " + folder_name_of(saved_.front());
  } else if (saved_.size() > 1) {
    // Every download goes to the one download folder; the newest names it.
    out = std::to_string(saved_.size()) + " files saved to " + folder_name_of(saved_.back());
  }
  if (failed_.empty()) return out;
  if (!out.empty()) out += ". ";
  if (failed_.size() == 1) {
    out += "Could not save " + name_of(failed_.front().path) + ": " + failed_.front().reason;
  } else {
    // Several failures share one sentence that gives only the latest reason: "the download failed"
    // followed by "disk full" reads "Could not save 2 files: disk full".
    out += "Could not save " + std::to_string(failed_.size()) + " files: " + failed_.back().reason;
  }
  return out;
}

std::string download_failure_reason(bool no_space, const std::string& engine_message) {
  // Tested first, so a full disk overrides the engine's message. An empty message gets a fixed
  // phrase, which keeps the notice from ending at its colon.
  if (no_space) return "disk full";
  if (engine_message.empty()) return "the download failed";
  return engine_message;
}

}  // namespace vibrel::platform
