/*
 * Turns host text into its serialised form by one of three routes: a leading '[' means IPv6
 * whatever is_opaque says, is_opaque then selects the opaque form, and other input is
 * percent-decoded and passed to domain_to_ascii. The IPv4 test comes last, on the ASCII result, so
 * digits written as percent-escapes are recognised too. Errors from the helpers are passed up
 * unchanged.
 */
#include "url/host.h"

#include "url/code_points.h"
#include "url/domain_to_ascii.h"
#include "url/ipv4.h"
#include "url/ipv6.h"
#include "url/percent_encoding.h"
#include "url/utf8.h"

namespace vibrel::url {
namespace {

constexpr std::string_view kUnclosedIpv6 = "IPv6 address without closing bracket";
constexpr std::string_view kForbiddenHostCodePoint = "host contains a forbidden code point";

std::expected<std::string, ParseError> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(c)) {
      return std::unexpected(ParseError{std::string(kForbiddenHostCodePoint)});
    }
  }
  // '%' is neither forbidden above nor in this set, so escapes already in the input stay as they
  // are.
  return percent_encode(input, kC0ControlPercentEncodeSet);
}

}  // namespace

std::expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') {
      return std::unexpected(ParseError{std::string(kUnclosedIpv6)});
    }
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(std::move(address.error()));
    return "[" + serialize_ipv6(*address) + "]";
  }
  if (is_opaque) return parse_opaque_host(input);

  // Percent-decoding can yield bytes that are not UTF-8; they become U+FFFD,
  // which no domain may contain.
  const std::string decoded = percent_decode(input);
  auto ascii_domain =
      is_valid_utf8(decoded) ? domain_to_ascii(decoded) : domain_to_ascii(to_valid_utf8(decoded));
  if (!ascii_domain) return ascii_domain;
  if (ends_in_a_number(*ascii_domain)) {
    auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::unexpected(std::move(address.error()));
    return serialize_ipv4(*address);
  }
  return ascii_domain;
}

}  // namespace vibrel::url
