#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vibrel::url {

// A set of bytes that percent-encoding replaces by "%XX". Every set holds all
// bytes from 0x7F up, so encoding UTF-8 byte by byte is the same as encoding
// each code point's UTF-8 form.
class PercentEncodeSet {
 public:
  constexpr bool contains(unsigned char byte) const {
    return (bits_[byte >> 6] >> (byte & 63)) & 1u;
  }
  constexpr PercentEncodeSet with(std::string_view bytes) const {
    PercentEncodeSet result = *this;
    for (char c : bytes) result.add(static_cast<unsigned char>(c));
    return result;
  }
  static constexpr PercentEncodeSet c0_control() {
    PercentEncodeSet set;
    for (unsigned byte = 0; byte <= 0x1F; ++byte) set.add(byte);
    for (unsigned byte = 0x7F; byte <= 0xFF; ++byte) set.add(byte);
    return set;
  }

 private:
  constexpr void add(unsigned byte) { bits_[byte >> 6] |= std::uint64_t{1} << (byte & 63); }

  std::array<std::uint64_t, 4> bits_{};
};

inline constexpr PercentEncodeSet kC0ControlPercentEncodeSet = PercentEncodeSet::c0_control();
inline constexpr PercentEncodeSet kFragmentPercentEncodeSet =
    kC0ControlPercentEncodeSet.with(" \"<>`");
inline constexpr PercentEncodeSet kQueryPercentEncodeSet =
    kC0ControlPercentEncodeSet.with(" \"#<>");
inline constexpr PercentEncodeSet kSpecialQueryPercentEncodeSet = kQueryPercentEncodeSet.with("'");
inline constexpr PercentEncodeSet kPathPercentEncodeSet = kQueryPercentEncodeSet.with("?`{}");
inline constexpr PercentEncodeSet kUserinfoPercentEncodeSet =
    kPathPercentEncodeSet.with("/:;=@[\\]^|");
inline constexpr PercentEncodeSet kComponentPercentEncodeSet =
    kUserinfoPercentEncodeSet.with("$%&+,");
inline constexpr PercentEncodeSet kFormUrlencodedPercentEncodeSet =
    kComponentPercentEncodeSet.with("!'()~");

inline void append_percent_encoded(std::string& out, char c, const PercentEncodeSet& set) {
  const auto byte = static_cast<unsigned char>(c);
  if (!set.contains(byte)) {
    out.push_back(c);
    return;
  }
  constexpr std::string_view kHex = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

// Encodes the bytes of a (valid UTF-8) string that are in the set.
std::string percent_encode(std::string_view input, const PercentEncodeSet& set);

// Turns each "%XX" with two hex digits into its byte; any other '%' stays as
// it is. The result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view input);

}  // namespace vibrel::url
