#include "navigation/extended_length_path.h"

#include <gtest/gtest.h>

#include <string>

namespace vibrel {
namespace {

struct Case {
  std::string path;
  std::string expected;
};

// Counts units, not bytes: 127 copies of a four-byte UTF-8 character are 508 bytes but 254 UTF-16
// units.
std::string repeat(const std::string& unit, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += unit;
  return out;
}

TEST(ExtendedLengthPath, DropsThePrefixOnlyWhereTheOrdinaryFormMeansTheSame) {
  const std::string p = "\\\\?\\";
  // Reserved device names count as whole components, in any case and with an extension, so
  // Com1.txt keeps the prefix while COM10 and CONSOLE lose it. For the length, the prefix takes 4
  // units and the drive part 3: 253 letters make 260 and pass, 254 make 261 and do not. A
  // character outside the basic plane takes two units, so 126 of them make 259 and 127 make 261.
  const Case cases[] = {
      {p + "C:\\Users\\me", "C:\\Users\\me"},
      {p + "c:\\x.txt", "c:\\x.txt"},
      {p + "C:\\", "C:\\"},
      {p + "C:\\dir\\", "C:\\dir\\"},
      {p + "C:\\CONSOLE\\COM10\\nullable", "C:\\CONSOLE\\COM10\\nullable"},
      {p + "C:\\.hidden", "C:\\.hidden"},
      // Not a drive path.
      {p + "UNC\\server\\share", p + "UNC\\server\\share"},
      {p + "C:", p + "C:"},
      {p + "Volume{1b3b}\\x", p + "Volume{1b3b}\\x"},
      // Components the ordinary form would rewrite or refuse.
      {p + "C:\\a\\..\\b", p + "C:\\a\\..\\b"},
      {p + "C:\\a\\.\\b", p + "C:\\a\\.\\b"},
      {p + "C:\\a\\\\b", p + "C:\\a\\\\b"},
      {p + "C:\\dir\\\\", p + "C:\\dir\\\\"},
      {p + "C:\\name.", p + "C:\\name."},
      {p + "C:\\name ", p + "C:\\name "},
      {p + "C:\\a<b", p + "C:\\a<b"},
      {p + "C:\\a:stream", p + "C:\\a:stream"},
      {p + "C:\\a/b", p + "C:\\a/b"},
      {p + "C:\\a|b", p + "C:\\a|b"},
      {p + "C:\\a\tb", p + "C:\\a\tb"},
      {p + "C:\\nul", p + "C:\\nul"},
      {p + "C:\\dir\\Com1.txt", p + "C:\\dir\\Com1.txt"},
      {p + "C:\\LPT9\\x", p + "C:\\LPT9\\x"},
      {p + "C:\\aux .log", p + "C:\\aux .log"},
      // 260 UTF-16 units in all, prefix included, is the limit.
      {p + "C:\\" + repeat("a", 253), "C:\\" + repeat("a", 253)},
      {p + "C:\\" + repeat("a", 254), p + "C:\\" + repeat("a", 254)},
      {p + "C:\\" + repeat("\xC3\xA9", 253), "C:\\" + repeat("\xC3\xA9", 253)},
      {p + "C:\\" + repeat("\xF0\x9F\x93\x81", 127), p + "C:\\" + repeat("\xF0\x9F\x93\x81", 127)},
      {p + "C:\\" + repeat("\xF0\x9F\x93\x81", 126), "C:\\" + repeat("\xF0\x9F\x93\x81", 126)},
      // No prefix: nothing to do.
      {"C:\\a\\..\\b", "C:\\a\\..\\b"},
      {"/home/me", "/home/me"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(strip_extended_length_prefix(c.path), c.expected);
  }
}

}  // namespace
}  // namespace vibrel
