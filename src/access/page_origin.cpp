#include "access/page_origin.h"

#include <algorithm>

#include "url/url.h"

namespace vibrel {
namespace {

constexpr std::string_view kLocalOriginScheme = "http";
constexpr std::string_view kLocalHostSuffix = ".localhost";
constexpr std::string_view kCustomSchemeHost = "localhost";

bool is_served(std::string_view scheme, std::span<const std::string_view> served_schemes) {
  return std::find(served_schemes.begin(), served_schemes.end(), scheme) != served_schemes.end();
}

bool is_local(const url::Url& page, std::span<const std::string_view> served_schemes) {
  const auto& host = page.host();
  if (!host) return false;
  if (page.scheme() == kLocalOriginScheme) {
    std::string_view h = *host;
    if (!h.ends_with(kLocalHostSuffix)) return false;
    h.remove_suffix(kLocalHostSuffix.size());
    return is_served(h, served_schemes);
  }
  // The engine here can only serve non-http schemes itself, so local pages also
  // live at "<scheme>://localhost/..."; that form names the same local origin.
  return *host == kCustomSchemeHost && is_served(page.scheme(), served_schemes);
}

}  // namespace

PageOrigin page_origin(std::string_view url, std::span<const std::string_view> served_schemes) {
  auto parsed = url::parse(url);
  if (!parsed) return {ExecutionContext::Remote, std::string(url)};
  if (is_local(*parsed, served_schemes)) return {ExecutionContext::Local, {}};
  return {ExecutionContext::Remote, parsed->href()};
}

}  // namespace vibrel
