#pragma once
// The origin a web view's local responses are addressed to (echoed in
// Access-Control-Allow-Origin), fixed from the web view's start address when the
// web view is created; later navigations do not change it.

#include <string>

#include "url/url.h"

namespace vibrel {

// Which form of the local origin a web view asks for when its start address is
// neither http(s) nor data.
enum class LocalOriginForm { Http, Https };

// "null" for a data: address; scheme://host[:port] for http and https (the port
// only when it is not the scheme's default); otherwise http(s)://<scheme>.localhost.
std::string window_origin(const url::Url& start, LocalOriginForm form = LocalOriginForm::Http);

}  // namespace vibrel
