/*
 * Compares the whole scheme with a fixed list and returns the parsed URL's own text, not the raw
 * string it came from.
 */
#include "navigation/hand_off_target.h"

#include <array>
#include <string_view>

namespace vibrel {
namespace {

constexpr std::array<std::string_view, 4> kOpenableSchemes = {"http", "https", "mailto", "tel"};

}  // namespace

std::optional<std::string> hand_off_target(const url::Url& url) {
  for (auto scheme : kOpenableSchemes) {
    if (url.scheme() == scheme) return url.href();
  }
  return std::nullopt;
}

}  // namespace vibrel
