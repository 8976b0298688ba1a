#include "shell/invoke_key.h"

#include "shell/z85.h"

namespace vibrel {

std::string make_invoke_key(const std::array<std::byte, kInvokeKeyBytes>& random) {
  // Sixteen bytes are four whole groups, so encoding cannot fail.
  return *z85_encode(random);
}

bool invoke_key_matches(std::string_view expected, std::string_view received) {
  if (expected.size() != received.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ received[i]);
  }
  return difference == 0;
}

}  // namespace vibrel
