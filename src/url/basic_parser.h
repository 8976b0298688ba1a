#pragma once

#include <expected>
#include <string_view>

#include "url/parse_error.h"
#include "url/url.h"

namespace vibrel::url {

// The basic URL parser's state machine, without a state override: UTF-8 in,
// a URL or the reason it is none out. base may be null.
std::expected<Url, ParseError> basic_parse(std::string_view input, const Url* base);

}  // namespace vibrel::url
