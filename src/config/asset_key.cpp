/*
 * Rebuilds a path from its components in one pass, so that "a//b", "./a\b" and "/a/b/" all give
 * the key "/a/b".
 */
#include "config/asset_key.h"

namespace vibrel {

std::string asset_key(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  while (!path.empty()) {
    const std::size_t end = path.find_first_of("/\\");
    const std::string_view component = path.substr(0, end);
    if (!component.empty() && component != ".") {
      key += '/';
      key += component;
    }
    // The last component has no separator after it, so it empties the path and ends the loop.
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
  }
  return key.empty() ? std::string("/") : key;
}

}  // namespace vibrel
