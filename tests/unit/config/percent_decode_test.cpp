#include "config/percent_decode.h"

#include <gtest/gtest.h>

#include "config/replace_invalid_utf8.h"

namespace vibrel {
namespace {

TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
  const struct Case {
    std::string_view text;
    std::string_view decoded;
  } cases[] = {
      {"", ""},
      {"plain/path", "plain/path"},
      {"%41%62", "Ab"},
      {"%e2%80%a6", "\xE2\x80\xA6"},
      {"%00", std::string_view("\0", 1)},
      {"%", "%"},
      {"a%", "a%"},
      {"%4", "%4"},
      {"%G1", "%G1"},
      {"%1G", "%1G"},
      {"%%41", "%A"},
      {"%2541", "%41"},  // decoded once only
      {"+", "+"},
  };
  for (const Case& c : cases) EXPECT_EQ(percent_decode(c.text), c.decoded) << c.text;
}

TEST(ReplaceInvalidUtf8, OneReplacementPerMaximalBadSubsequence) {
  constexpr std::string_view kR = "\xEF\xBF\xBD";
  const std::string r1(kR), r2 = r1 + r1, r3 = r2 + r1, r4 = r2 + r2;
  const struct Case {
    std::string_view bytes;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"ascii", "ascii"},
      {"\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"a\x80z", "a" + r1 + "z"},  // lone continuation
      {"\xC3", r1},                // cut short at the end
      {"\xE2\x80z", r1 + "z"},     // cut short mid-text
      {"\xF0\x9F\x98", r1},        // one per subsequence
      {"\xC0\xAF", r2},            // overlong lead
      {"\xE0\x80\xAF", r3},        // overlong 3-byte
      {"\xED\xA0\x80", r3},        // surrogate
      {"\xF4\x90\x80\x80", r4},    // above U+10FFFF
      {"\xF5\xFF", r2},
      {"\xC3\xC3\xA9", r1 + "\xC3\xA9"},  // a new lead ends the old one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replace_invalid_utf8(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace vibrel
