// Fuzz target for the URL parser: any bytes, with and without a base. A
// parsed URL must serialise to text that parses back to the same URL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url/url.h"

namespace {

void check_round_trip(const vibrel::url::Url& url) {
  const std::string href = url.href();
  const auto again = vibrel::url::parse(href);
  if (!again || again->href() != href) std::abort();
  (void)url.origin();
  (void)url.host_with_port();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto base = vibrel::url::parse("https://user:pw@myvibrel.com:8443/a/b?q#f");
  static const auto file_base = vibrel::url::parse("file:///C:/dir/file");
  static const auto opaque_base = vibrel::url::parse("sc:opaque?q");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto url = vibrel::url::parse(input)) check_round_trip(*url);
  for (const auto* against : {&base, &file_base, &opaque_base}) {
    if (auto url = vibrel::url::parse(input, **against)) check_round_trip(*url);
  }
  (void)vibrel::url::domain_to_ascii(input);
  (void)vibrel::url::domain_to_ascii(input, true);
  return 0;
}
