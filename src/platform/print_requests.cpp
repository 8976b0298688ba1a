/*
 * Counts cancelled dialogs: with the limit at 2, the second cancel in a row refuses requests until
 * page_changed().
 */
#include "platform/print_requests.h"

namespace vibrel::platform {

bool PrintRequests::may_open(UserGesture gesture) const {
  return gesture == UserGesture::Yes && !open_ && cancels_in_a_row_ < kCancelsBeforeRefusal;
}

void PrintRequests::closed(bool printed) {
  open_ = false;
  cancels_in_a_row_ = printed ? 0 : cancels_in_a_row_ + 1;
}

// open_ is left alone, so a dialog still showing blocks new ones until closed().
void PrintRequests::page_changed() { cancels_in_a_row_ = 0; }

}  // namespace vibrel::platform
