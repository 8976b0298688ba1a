#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url/domain_to_ascii.h"
#include "url/parse_error.h"
#include "url/url_record.h"

namespace vibrel::url {

namespace detail {
struct UrlAccess;
}

// A URL as the WHATWG URL Standard parses it. Only the parser makes one, so
// every Url is a valid URL.
class Url {
 public:
  const std::string& scheme() const { return record_.scheme; }
  const std::string& username() const { return record_.username; }
  const std::string& password() const { return record_.password; }
  // Serialised host: a domain, an IPv4 address in dotted form, an IPv6
  // address in brackets or an opaque host. nullopt means no host; "" is the
  // empty host.
  const std::optional<std::string>& host() const { return record_.host; }
  // nullopt when the URL names no port or names its scheme's default port.
  std::optional<std::uint16_t> port() const { return record_.port; }
  bool has_opaque_path() const { return record_.opaque_path; }
  const std::optional<std::string>& query() const { return record_.query; }
  const std::optional<std::string>& fragment() const { return record_.fragment; }

  std::string href() const;
  // "null" for an opaque origin.
  std::string origin() const;

  // The getters of the URL class that pages see.
  std::string protocol() const;
  std::string host_with_port() const;
  std::string hostname() const;
  std::string port_text() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;

 private:
  friend struct detail::UrlAccess;
  explicit Url(UrlRecord record) : record_(std::move(record)) {}

  UrlRecord record_;
};

std::expected<Url, ParseError> parse(std::string_view input);
std::expected<Url, ParseError> parse(std::string_view input, const Url& base);

}  // namespace vibrel::url
