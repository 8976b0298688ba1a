/*
 * Builds an origin string from the start address, choosing among three forms by its scheme alone.
 */
#include "config/window_origin.h"

namespace vibrel {
namespace {

constexpr std::string_view kOpaqueOrigin = "null";
constexpr std::string_view kLocalhostSuffix = ".localhost";

}  // namespace

std::string window_origin(const url::Url& start, LocalOriginForm form) {
  const std::string& scheme = start.scheme();
  if (scheme == "data") return std::string(kOpaqueOrigin);
  if (scheme == "http" || scheme == "https") {
    std::string origin = scheme + "://" + start.host().value_or("");
    if (const auto port = start.port()) origin += ":" + std::to_string(*port);
    return origin;
  }
  return (form == LocalOriginForm::Https ? "https://" : "http://") + scheme +
         std::string(kLocalhostSuffix);
}

}  // namespace vibrel
