// Input from pages and the engine is arbitrary bytes: parsing must never
// crash, read out of bounds or yield something that is not a URL.
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>
#include <utility>

#include "url/url.h"

namespace vibrel::url {
namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

TEST(UrlRobustness, IllFormedUtf8BecomesReplacementCharacters) {
  const struct {
    std::string input;
    std::optional<std::string> href;
  } cases[] = {
      {"http://a/\xFF", "http://a/%EF%BF%BD"},
      {"http://a/?\xC3", "http://a/?%EF%BF%BD"},
      {"http://a/#\xE2\x82", "http://a/#%EF%BF%BD"},
      {"sc:\xED\xA0\x80", "sc:%EF%BF%BD%EF%BF%BD%EF%BF%BD"},  // encoded surrogate
      {"http://a/\xC3\xA9", "http://a/%C3%A9"},
      {"http://\xFF/", std::nullopt},
      {"http://%FF/", std::nullopt},
      {"http://%C3%A9/", "http://xn--9ca/"},
      {std::string("http://a/\0b", 11), "http://a/%00b"},
      {std::string("http://a\0b/", 11), std::nullopt},
      // The input is decoded before tabs and newlines go: the bytes on either
      // side of the tab stay two broken sequences, not one full-width dot.
      {"http://myvibrel\xEF\xBC\t\x8E"
       "com/",
       std::nullopt},
      {"http://a/\xEF\xBC\n\x8E", "http://a/%EF%BF%BD%EF%BF%BD"},
      {"http://myvibrel\xEF\xBC\x8E"
       "com/",
       "http://myvibrel.com/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input " << ::testing::PrintToString(c.input) << ", want "
                                      << c.href.value_or("failure"));
    const auto url = parse(c.input);
    EXPECT_EQ(url ? std::optional(url->href()) : std::nullopt, c.href);
  }
}

// Random strings made mostly of the characters the parser reacts to. Every
// success must serialise to a URL that parses back to itself.
TEST(UrlRobustness, RandomInputNeverCrashesAndRoundTrips) {
  constexpr std::string_view kAlphabet =
      ":/\\?#@[].%|-+ \t\nabcxnAZ019fFilehttpsw\x7F\x80\xC3\xA9\xE2\x80\x8D\xF0\x9F\x92\xA9\xFF";
  const auto base = parse("https://user:pw@myvibrel.com:8443/a/b?q#f");
  const auto file_base = parse("file:///C:/dir/file");
  ASSERT_TRUE(base && file_base);
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::uniform_int_distribution<int> any_byte(0, 255);
  const char* prefixes[] = {"", "http://", "https://", "file:", "file://", "sc:", "sc://", "a:/"};
  int parsed = 0;
  for (int round = 0; round < 30000; ++round) {
    std::string input = prefixes[round % std::size(prefixes)];
    const std::size_t n = length(random);
    for (std::size_t i = 0; i < n; ++i) {
      input.push_back(i % 7 == 6 ? static_cast<char>(any_byte(random)) : kAlphabet[pick(random)]);
    }
    for (const Url* against : {static_cast<const Url*>(nullptr), &*base, &*file_base}) {
      const auto url = against ? parse(input, *against) : parse(input);
      if (!url) {
        EXPECT_FALSE(url.error().description.empty());
        continue;
      }
      ++parsed;
      const std::string href = url->href();
      const auto again = parse(href);
      ASSERT_TRUE(again.has_value())
          << "input " << input << " gave " << href << " which fails: " << again.error().description;
      EXPECT_EQ(again->href(), href) << "input " << input;
      EXPECT_FALSE(url->origin().empty());
    }
  }
  // The generator must reach the success paths, not only the error ones.
  std::cout << parsed << " of 90000 random inputs parsed\n";
  EXPECT_GT(parsed, 30000);
}

TEST(UrlRobustness, LongInputsStayLinear) {
  // Deep dot segments, a host of many labels and huge numbers must neither
  // overflow nor recurse.
  std::string dots = "http://a/";
  for (int i = 0; i < 100000; ++i) dots += "../";
  EXPECT_EQ(parse(dots)->href(), "http://a/");
  std::string labels = "http://";
  for (int i = 0; i < 20000; ++i) labels += "a.";
  EXPECT_TRUE(parse(labels + "\xC3\xA9/").has_value());
  EXPECT_FALSE(parse("http://" + std::string(1000, '9') + "/").has_value());
  EXPECT_FALSE(parse("http://a:" + std::string(1000, '9') + "/").has_value());
  EXPECT_EQ(parse("http://a:" + std::string(1000, '0') + "80/")->port(), std::nullopt);
  // One label of some 75,000 distinct code points: encoding it to Punycode
  // walks the label once per code point in the textbook form.
  std::string wide = "http://";
  for (auto [first, last] :
       {std::pair{0x4E00u, 0x9FFFu}, std::pair{0xAC00u, 0xD7A3u}, std::pair{0x20000u, 0x2A6DFu}}) {
    for (auto c = first; c <= last; ++c) append_utf8(wide, c);
  }
  const auto wide_url = parse(wide + "/");
  ASSERT_TRUE(wide_url.has_value()) << wide_url.error().description;
  EXPECT_TRUE(wide_url->hostname().starts_with("xn--")) << wide_url->hostname().substr(0, 40);
}

}  // namespace
}  // namespace vibrel::url
