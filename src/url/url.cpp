/*
 * Turns text into a Url by handing it to the basic parser, with or without a base, and writes a
 * Url's record back out, whole or by component. The writers join parts that are already
 * serialised, so nothing is escaped or checked here. origin() is the one that parses again, to
 * reach the URL inside a blob path.
 */
#include "url/url.h"

#include "url/basic_parser.h"

namespace vibrel::url {
namespace {

// The record holds no port when it is the scheme's default, so an https URL that named 443 yields
// an origin without it.
std::string tuple_origin(const Url& url) {
  std::string out = url.scheme() + "://" + url.host().value_or("");
  if (url.port()) out.append(":").append(std::to_string(*url.port()));
  return out;
}

}  // namespace

std::expected<Url, ParseError> parse(std::string_view input) { return basic_parse(input, nullptr); }

std::expected<Url, ParseError> parse(std::string_view input, const Url& base) {
  return basic_parse(input, &base);
}

std::string Url::href() const {
  std::string out;
  // Just an estimate: username and password are not counted, and the string grows if they need
  // more room.
  out.reserve(record_.scheme.size() + record_.path.size() + 16 +
              (record_.host ? record_.host->size() : 0) +
              (record_.query ? record_.query->size() : 0) +
              (record_.fragment ? record_.fragment->size() : 0));
  out.append(record_.scheme).push_back(':');
  if (record_.host) {
    out.append("//");
    // A password alone still needs the block: an empty username with password p gives ":p@", and
    // username u without a password gives "u@".
    if (!record_.username.empty() || !record_.password.empty()) {
      out.append(record_.username);
      if (!record_.password.empty()) out.append(":").append(record_.password);
      out.push_back('@');
    }
    out.append(*record_.host);
    if (record_.port) out.append(":").append(std::to_string(*record_.port));
  } else if (!record_.opaque_path && record_.path.starts_with("//")) {
    // Without the "/." a path whose first segment is empty would read back as
    // an authority.
    out.append("/.");
  }
  out.append(record_.path);
  if (record_.query) out.append("?").append(*record_.query);
  if (record_.fragment) out.append("#").append(*record_.fragment);
  return out;
}

std::string Url::origin() const {
  const std::string& scheme = record_.scheme;
  if (scheme == "blob") {
    // A blob URL carries the origin of the URL in its path, if that one is
    // http(s); anything else is opaque.
    const auto inner = parse(pathname());
    // A blob inside a blob fails this test and gives "null", so the parsing goes one level deep at
    // most.
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) {
      return tuple_origin(*inner);
    }
    return "null";
  }
  if (scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" ||
      scheme == "wss") {
    return tuple_origin(*this);
  }
  return "null";
}

std::string Url::protocol() const { return record_.scheme + ":"; }

std::string Url::host_with_port() const {
  if (!record_.host) return {};
  if (!record_.port) return *record_.host;
  return *record_.host + ":" + std::to_string(*record_.port);
}

std::string Url::hostname() const { return record_.host.value_or(""); }

std::string Url::port_text() const {
  return record_.port ? std::to_string(*record_.port) : std::string();
}

std::string Url::pathname() const { return record_.path; }

std::string Url::search() const {
  // A query that is present but empty gives "" here, although href() keeps its lone "?".
  if (!record_.query || record_.query->empty()) return {};
  return "?" + *record_.query;
}

std::string Url::hash() const {
  if (!record_.fragment || record_.fragment->empty()) return {};
  return "#" + *record_.fragment;
}

}  // namespace vibrel::url
