/*
 * Reduces an address to a decoded path in a fixed order: cut the query and fragment, strip the
 * origin, decode, then repair the UTF-8.
 */
#include "config/request_path.h"

#include "config/local_origin.h"
#include "config/percent_decode.h"
#include "config/replace_invalid_utf8.h"

namespace vibrel {
namespace {

constexpr std::string_view kRootDocument = "index.html";

// Addresses outside both local forms are answered as the root.
std::string_view path_after_origin(std::string_view address) {
  for (std::string_view origin : {kLocalOrigin, kCustomSchemeOrigin}) {
    if (address.starts_with(origin)) return address.substr(origin.size());
  }
  return {};
}

}  // namespace

std::string request_path(std::string_view address) {
  // Cutting before decoding keeps an encoded "%3F" as part of the path instead of starting a
  // query.
  address = address.substr(0, address.find_first_of("?#"));
  std::string_view path = path_after_origin(address);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = replace_invalid_utf8(percent_decode(path));
  if (decoded.empty()) return std::string(kRootDocument);
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

}  // namespace vibrel
