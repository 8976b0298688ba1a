#pragma once
// What the desktop is asked to open for a navigation the window refuses.

#include <optional>
#include <string>

#include "url/url.h"

namespace vibrel {

// The URL's normalised text when its scheme is one the desktop may open for a
// page (web, mail, phone); nothing otherwise.
//
// NOTE: only http, https, mailto and tel are handed to the desktop. Any other
// scheme (file:, a drive-letter path, a registered protocol handler) is only
// cancelled: a page could otherwise have the desktop open a file it has just
// downloaded, or start whatever program claims some scheme.
std::optional<std::string> hand_off_target(const url::Url& url);

}  // namespace vibrel
