/*
 * Builds the notice texts by putting the site, unchanged, in front of a fixed English sentence.
 */
#include "platform/screen_notice.h"

namespace vibrel::platform {

std::string full_screen_notice(std::string_view site) {
  return std::string(site) + " is full screen — press Esc to exit";
}

std::string pointer_lock_notice(std::string_view site) {
  return std::string(site) + " has hidden the pointer — press Esc to show it";
}

}  // namespace vibrel::platform
