/*
 * Edits a path held as one string in which a slash leads each segment, so adding, reading and
 * dropping segments are plain string operations. An empty string is the empty list, while "/" is a
 * list of one empty segment. The callers see to it that the path is not opaque.
 */
#include "url/url_path.h"

#include "url/code_points.h"

namespace vibrel::url {
namespace {

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (to_ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") ||
         equals_ignoring_ascii_case(segment, "%2e.") ||
         equals_ignoring_ascii_case(segment, "%2e%2e");
}

void append_segment(std::string& path, std::string_view segment) {
  path.push_back('/');
  path.append(segment);
}

std::string_view first_segment(std::string_view path) {
  if (path.empty()) return {};
  const std::size_t end = path.find('/', 1);
  // For "/C:/a" the search from 1 passes the leading slash and finds the next at 3, so this takes
  // 2 characters, "C:".
  return path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
}

bool has_single_segment(std::string_view path) {
  return !path.empty() && path.find('/', 1) == std::string_view::npos;
}

void shorten_path(UrlRecord& url) {
  if (url.scheme == "file" && has_single_segment(url.path) &&
      is_normalized_windows_drive_letter(first_segment(url.path))) {
    return;
  }
  const std::size_t last = url.path.rfind('/');
  // "/a/b" becomes "/a", "/a" becomes the empty path, and an empty path stays as it is.
  if (last != std::string::npos) url.path.erase(last);
}

}  // namespace vibrel::url
