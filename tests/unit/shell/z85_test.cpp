/*
 * Checks the Z85 encoder and the invoke keys built from random bytes. Z85 turns four bytes into
 * five characters, so other lengths are refused and empty input gives empty text.
 */
#include "shell/z85.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "shell/invoke_key.h"

namespace vibrel {
namespace {

template <typename... T>
std::array<std::byte, sizeof...(T)> bytes(T... values) {
  // The casts are needed because an int does not convert to std::byte implicitly.
  return {static_cast<std::byte>(values)...};
}

TEST(Z85, EncodesTheReferenceVectorAndRefusesPartialGroups) {
  EXPECT_EQ(z85_encode(bytes(0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B)), "HelloWorld");
  EXPECT_EQ(z85_encode(bytes(0, 0, 0, 0)), "00000");
  // The largest group: 4294967295 / 85^4 is 82, the digit '%'.
  EXPECT_EQ(z85_encode(bytes(0xFF, 0xFF, 0xFF, 0xFF)), "%nSc0");
  EXPECT_EQ(z85_encode({}), "");
  EXPECT_EQ(z85_encode(bytes(1, 2, 3)), std::unexpected(Z85Error::LengthNotMultipleOfFour));
}

TEST(InvokeKey, IsTwentyCharactersOfZ85ThatFollowTheRandomBytes) {
  std::array<std::byte, kInvokeKeyBytes> random{};
  std::set<std::string> keys;
  for (int i = 0; i < 16; ++i) {
    // Each round changes one more byte, so all 16 keys must differ.
    random[i] = std::byte{0xA5};
    const auto key = make_invoke_key(random);
    EXPECT_EQ(key.size(), kInvokeKeyLength);
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 16u);
}

TEST(InvokeKey, MatchesOnlyTheSameText) {
  EXPECT_TRUE(invoke_key_matches("HelloWorld", "HelloWorld"));
  EXPECT_FALSE(invoke_key_matches("HelloWorld", "HelloWorle"));
  EXPECT_FALSE(invoke_key_matches("HelloWorld", "HelloWorl"));
  EXPECT_FALSE(invoke_key_matches("HelloWorld", ""));
}

}  // namespace
}  // namespace vibrel
