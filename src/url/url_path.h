#pragma once

#include <string>
#include <string_view>

#include "url/url_record.h"

// The list operations on a non-opaque path, kept as one "/seg/seg" string
// (see UrlRecord).
namespace vibrel::url {

// "." or "%2e", any case.
bool is_single_dot_segment(std::string_view segment);
// "..", ".%2e", "%2e." or "%2e%2e", any case.
bool is_double_dot_segment(std::string_view segment);

void append_segment(std::string& path, std::string_view segment);
std::string_view first_segment(std::string_view path);
bool has_single_segment(std::string_view path);

// Drops the last segment, except a file URL's lone drive letter ("/C:").
void shorten_path(UrlRecord& url);

}  // namespace vibrel::url
