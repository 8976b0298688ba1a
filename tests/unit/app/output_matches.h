#pragma once
// What a child process wrote, matched by a full (ECMAScript) regular
// expression. GoogleTest's own matching on Windows is its "simple" engine,
// which has no groups, alternatives or bracket expressions; and there the C
// runtime writes each "\n" to a text stream as "\r\n", so the output is
// compared as the lines it holds.

#include <gmock/gmock.h>

#include <regex>
#include <string>
#include <string_view>

namespace vibrel {

inline testing::Matcher<const std::string&> output_matches(std::string pattern) {
  return testing::Truly([pattern](const std::string& output) {
    std::string lines;
    for (std::size_t i = 0; i < output.size(); ++i) {
      if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
      lines += output[i];
    }
    return std::regex_search(lines, std::regex(pattern));
  });
}

// `text` as a regular expression that matches exactly it.
inline std::string regex_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace vibrel
