/*
 * Encodes and decodes byte strings in one pass each; decoded output is not scanned again, so
 * "%2541" becomes "%41" and not "A".
 */
#include "url/percent_encoding.h"

#include "url/code_points.h"

namespace vibrel::url {

std::string percent_encode(std::string_view input, const PercentEncodeSet& set) {
  std::string out;
  out.reserve(input.size());
  for (char c : input) append_percent_encoded(out, c, set);
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // The bound keeps both digits inside the input; a cut-off "%4" at the end is copied unchanged.
    if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

}  // namespace vibrel::url
