/*
 * Checks glob_match from two sides: a table of small patterns with the answer each must give, and
 * a long text that bounds the cost of matching. In the table `*` takes a run of characters that
 * may be empty, `?` takes exactly one, and a bracket class takes one character from a set or
 * range, or from outside it after `!`. A pattern has to cover the whole text, so matching a mere
 * prefix is a mismatch.
 */
#include "access/glob_match.h"

#include <gtest/gtest.h>

#include <string>

namespace vibrel {
namespace {

struct Case {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(GlobMatch, MatchesWholeTextCaseSensitively) {
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "mai", false},
      {"", "", true},
      {"", "x", false},
      {"*", "", true},
      {"*", "anything/at/all", true},
      // `*` crosses path separators, as URL patterns need.
      {"https://*", "https://example.com/a/b?c#d", true},
      {"https://*", "HTTPS://example.com/", false},
      {"https://*", "http://example.com/", false},
      {"mailto:*", "mailto:someone@example.com", true},
      {"https://*.example.com/*", "https://a.b.example.com/x", true},
      {"https://*.example.com/*", "https://example.com/x", false},
      {"https://*.example.com/*", "https://evil.com/.example.com/", true},
      {"*a*b*c", "xxaxxbxxbxxc", true},
      {"*a*b*c", "xxaxxbxxbxxcx", false},
      {"a**b", "ab", true},
      {"ma?n", "main", true},
      {"ma?n", "man", false},
      {"[mw]ain", "wain", true},
      {"[mw]ain", "rain", false},
      {"[a-c]x", "bx", true},
      {"[!a-c]x", "bx", false},
      {"[!a-c]x", "dx", true},
      {"[]]x", "]x", true},
      {"[a-]", "-", true},
      // An unclosed class is a literal '['.
      {"[ab", "[ab", true},
      {"[ab", "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glob_match(c.pattern, c.text), c.matches)
        << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
  }
}

TEST(GlobMatch, ManyStarsOnLongTextStayCheap) {
  // Exponential back-tracking would not finish here.
  const std::string text(20000, 'a');
  // The text holds no 'b', so the answer is false however the eight 'a's are spread over the 20000
  // characters.
  EXPECT_FALSE(glob_match("*a*a*a*a*a*a*a*a*b", text));
  EXPECT_TRUE(glob_match("*a*a*a*a*a*a*a*a*", text));
}

}  // namespace
}  // namespace vibrel
