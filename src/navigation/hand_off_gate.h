#pragma once
// What lets a page's navigation reach the desktop: an action of the user in the
// window, just now, that no earlier hand-off has used. The engine's own flag
// says whether a navigation follows some action of the user, but it is also
// set for every navigation a single click's handler starts, and for a frame's
// timer shortly after a click in it; one click would then open the desktop's
// browser or mail program over and over. So each key press or mouse button
// pressed in the view allows one hand-off, for a few seconds.

#include <chrono>
#include <optional>

#include "platform/web_view.h"

namespace vibrel {

class HandOffGate {
 public:
  using Clock = std::chrono::steady_clock;

  // How long an action of the user may start a hand-off.
  static constexpr std::chrono::seconds kActionLifetime{5};

  // The user pressed a key or a mouse button in the view.
  void user_acted(Clock::time_point now = Clock::now());

  // True, at most once per action, for a navigation that the engine says the
  // user started while the user's last action is fresh and not yet used.
  bool take(platform::UserGesture gesture, Clock::time_point now = Clock::now());

 private:
  std::optional<Clock::time_point> action_;  // unused, or none
};

}  // namespace vibrel
