#pragma once
// Which downloads a page may start. Downloads are otherwise saved silently, so
// a download needs a user action in the page that starts it; a page that
// starts several at once (one click, many files) gets the first, and the user
// is asked once whether it may have the rest. The answer holds for the rest of
// the page's life; the first download of each later action needs no question.

#include <chrono>
#include <optional>

#include "platform/web_view.h"

namespace vibrel::platform {

// The question put to the user when a page starts several downloads at once.
inline constexpr char kSeveralDownloadsTitle[] = "Several downloads";
inline constexpr char kSeveralDownloadsQuestion[] =
    "This page wants to download several files. Allow it to?";

class DownloadGate {
 public:
  using Clock = std::chrono::steady_clock;
  // A download started this soon after the one before counts as started with it.
  static constexpr std::chrono::seconds kAtOnce{2};

  // Ask: hold the download until answered() (asking the user if nobody is
  // asking yet: see asking()).
  enum class Verdict { Allow, Refuse, Ask };

  Verdict starting(UserGesture gesture, Clock::time_point now);
  // Whether a question is out; the first Ask of a page puts it out.
  bool asking() const { return asking_; }
  void answered(bool allow);
  // The window shows another page.
  void page_changed();

 private:
  std::optional<bool> answer_;
  bool asking_ = false;
  std::optional<Clock::time_point> last_start_;
};

}  // namespace vibrel::platform
