#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vibrel::url {

// RFC 3492 Punycode encoding of one label's code points, without the "xn--"
// prefix; nullopt when a delta overflows 32 bits. Unlike ICU's encoder it takes
// labels of any length, as the URL Standard (VerifyDnsLength off) asks, and
// it runs in O(n log n), so that a long label of many distinct code points
// cannot stall the caller.
std::optional<std::string> punycode_encode(std::span<const char32_t> label);

}  // namespace vibrel::url
