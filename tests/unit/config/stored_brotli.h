#pragma once
// Test fixture: wraps bytes in a valid Brotli stream without compressing them (one
// uncompressed meta-block, then the closing empty one), so tests can build asset
// tables with contents of their own without an encoder.

#include <cstdint>
#include <string>
#include <string_view>

namespace vibrel::testing {

inline std::string stored_brotli(std::string_view bytes) {
  if (bytes.empty()) return std::string("\x06", 1);  // window 16, last and empty
  // Bits from the lowest: window 16 (0), not last (0), four length nibbles (00),
  // length - 1 (16 bits), uncompressed (1), padding to the byte.
  const std::uint32_t header = static_cast<std::uint32_t>(bytes.size() - 1) << 4 | 1u << 20;
  std::string stream;
  for (int shift = 0; shift < 24; shift += 8) stream += static_cast<char>(header >> shift & 0xFF);
  stream += bytes;
  stream += '\x03';  // last, empty
  return stream;
}

}  // namespace vibrel::testing
