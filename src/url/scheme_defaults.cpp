/*
 * Answers both questions about special schemes, membership and default port, from one constant
 * table scanned by exact, case-sensitive match, so callers pass the scheme in lower case and
 * without its colon.
 */
#include "url/scheme_defaults.h"

#include <array>

namespace vibrel::url {
namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> port;
};

constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

const SpecialScheme* find(std::string_view scheme) {
  for (const auto& special : kSpecialSchemes) {
    // The pointer stays valid for the whole run, as the table has static storage.
    if (special.name == scheme) return &special;
  }
  return nullptr;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) { return find(scheme) != nullptr; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  const auto* special = find(scheme);
  return special ? special->port : std::nullopt;
}

}  // namespace vibrel::url
