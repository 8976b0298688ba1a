#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vibrel::url {

// The parsed components, already in their serialised forms. The path is kept
// as one string of "/segment" items ("/a/b" is the list [a, b]) unless it is
// opaque; a segment never contains '/', so the list operations stay cheap.
struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

}  // namespace vibrel::url
