/*
 * Rules on each download from the time of the previous start and the user's stored answer, if
 * there is one.
 */
#include "platform/download_gate.h"

namespace vibrel::platform {

DownloadGate::Verdict DownloadGate::starting(UserGesture gesture, Clock::time_point now) {
  if (gesture == UserGesture::No) return Verdict::Refuse;
  bool at_once = last_start_ && now - *last_start_ < kAtOnce;
  // Updated whatever the verdict below, so the window slides: starts at 0, 1.5 and 3 seconds form
  // one burst.
  last_start_ = now;
  if (!at_once) return Verdict::Allow;
  if (answer_) return *answer_ ? Verdict::Allow : Verdict::Refuse;
  asking_ = true;
  return Verdict::Ask;
}

void DownloadGate::answered(bool allow) {
  asking_ = false;
  answer_ = allow;
}

void DownloadGate::page_changed() { *this = DownloadGate{}; }

}  // namespace vibrel::platform
