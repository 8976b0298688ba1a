#pragma once
// The path a local request asks for, taken from the request's full address.
// Query and fragment play no part; the root (with or without "/") asks for
// "index.html"; the result has no leading "/" and is valid UTF-8.

#include <string>
#include <string_view>

namespace vibrel {

std::string request_path(std::string_view address);

}  // namespace vibrel
