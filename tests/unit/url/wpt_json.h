#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

// Loads the web-platform-tests JSON files. They hold lone-surrogate escapes
// ("\uD800") that a JSON parser for UTF-8 rejects; a JavaScript string keeps
// them and turns them into U+FFFD on the way to UTF-8, so the escapes are
// rewritten to "\uFFFD" before parsing.
namespace vibrel::url::testing {

inline bool read_hex4(std::string_view text, std::size_t at, unsigned& value) {
  if (at + 4 > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    value = value * 16 + digit;
  }
  return true;
}

inline std::string replace_lone_surrogate_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    unsigned unit = 0;
    if (text[i + 1] != 'u' || !read_hex4(text, i + 2, unit) || unit < 0xD800 || unit > 0xDFFF) {
      // Any other escape, copied whole so that "\\u" is not mistaken for one.
      out.append(text.substr(i, 2));
      ++i;
      continue;
    }
    unsigned low = 0;
    const bool paired = unit <= 0xDBFF && i + 7 < text.size() && text[i + 6] == '\\' &&
                        text[i + 7] == 'u' && read_hex4(text, i + 8, low) && low >= 0xDC00 &&
                        low <= 0xDFFF;
    if (paired) {
      out.append(text.substr(i, 12));
      i += 11;
    } else {
      out.append("\\uFFFD");
      i += 5;
    }
  }
  return out;
}

inline nlohmann::json load_wpt_json(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::ostringstream raw;
  raw << file.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogate_escapes(raw.str()));
}

}  // namespace vibrel::url::testing
