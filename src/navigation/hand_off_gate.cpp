/*
 * Remembers only the latest user action and spends it on the first request with a gesture, even
 * one that comes too late.
 */
#include "navigation/hand_off_gate.h"

namespace vibrel {

void HandOffGate::user_acted(Clock::time_point now) { action_ = now; }

bool HandOffGate::take(platform::UserGesture gesture, Clock::time_point now) {
  if (gesture != platform::UserGesture::Yes || !action_) return false;
  const bool fresh = now >= *action_ && now - *action_ <= kActionLifetime;
  action_.reset();
  return fresh;
}

}  // namespace vibrel
