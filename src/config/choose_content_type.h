#pragma once
// The media type a local response is labelled with. Well-known text extensions
// decide on their own; otherwise the content decides when it is recognised (plain
// text excepted); otherwise the extension again, with "text/html" for anything
// unknown.

#include <string_view>

namespace vibrel {

std::string_view choose_content_type(std::string_view bytes, std::string_view request_path);

}  // namespace vibrel
