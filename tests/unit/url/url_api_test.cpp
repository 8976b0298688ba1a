// What the conformance data does not show: the record-level accessors that
// the rest of the program reads (absent versus empty components, default
// ports), strict domain conversion, and failures that explain themselves.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url/url.h"

namespace vibrel::url {
namespace {

struct ComponentCase {
  const char* input;
  const char* scheme;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  bool opaque_path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

TEST(UrlComponents, DistinguishAbsentFromEmpty) {
  // A port equal to the scheme's default reads as absent: 443 for https and 80 for http, while
  // 8443 stays. In "0x7f.1" the first number is 127 and the last fills the remaining three bytes,
  // which gives 127.0.0.1.
  const ComponentCase cases[] = {
      {"HTTPS://MyVibrel.COM:443/dashboard", "https", "myvibrel.com", std::nullopt, false,
       std::nullopt, std::nullopt},
      {"https://myvibrel.com:8443/?#", "https", "myvibrel.com", 8443, false, "", ""},
      {"http://[::1]:80/", "http", "[::1]", std::nullopt, false, std::nullopt, std::nullopt},
      {"http://0x7f.1/", "http", "127.0.0.1", std::nullopt, false, std::nullopt, std::nullopt},
      {"file:///C:/x", "file", "", std::nullopt, false, std::nullopt, std::nullopt},
      {"mailto:someone@example.com?subject=hi", "mailto", std::nullopt, std::nullopt, true,
       "subject=hi", std::nullopt},
      {"about:blank", "about", std::nullopt, std::nullopt, true, std::nullopt, std::nullopt},
      {"vibrel://localhost/index.html", "vibrel", "localhost", std::nullopt, false, std::nullopt,
       std::nullopt},
      {"sc:///path", "sc", "", std::nullopt, false, std::nullopt, std::nullopt},
      {"sc:/path", "sc", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "input " << c.input << ", want scheme " << c.scheme << ", host "
                 << c.host.value_or("(none)") << ", port "
                 << (c.port ? std::to_string(*c.port) : "(none)") << ", opaque path "
                 << c.opaque_path << ", query " << c.query.value_or("(none)") << ", fragment "
                 << c.fragment.value_or("(none)"));
    const auto url = parse(c.input);
    // A failed parse has no URL to read, so the case is recorded and the others still run.
    if (!url) {
      ADD_FAILURE() << "failed: " << url.error().description;
      continue;
    }
    EXPECT_EQ(url->scheme(), c.scheme);
    // Both sides are optionals, so an absent host does not equal an empty one.
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->has_opaque_path(), c.opaque_path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
  }
}

TEST(UrlParse, FailuresCarryAReadableReason) {
  const struct {
    const char* input;
    const char* description;
  } cases[] = {
      {"dashboard", "relative URL without a base"},
      {"https://", "missing host"},
      {"https://user@/", "missing host"},
      {"https://a b/", "host contains a forbidden code point"},
      {"https://a:65536/", "invalid port"},
      {"https://a:8x/", "invalid port"},
      {"https://[::1/", "IPv6 address without closing bracket"},
      {"https://[1:2:3]/", "invalid IPv6 address"},
      {"https://1.2.3.256/", "invalid IPv4 address"},
      {"https://xn--a/", "invalid domain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input " << c.input << ", want " << c.description);
    const auto url = parse(c.input);
    if (url) {
      ADD_FAILURE() << "parsed to " << url->href();
      continue;
    }
    EXPECT_EQ(url.error().description, c.description);
  }
}

// A relative path replaces the last segment of the base, so "settings" takes the place of
// "dashboard". For "../x/./y/.." the path goes from /app/ up to /, then into x and y, and back out
// to /x/. A new query drops the old fragment, while a new fragment keeps the query. Backslashes
// count as slashes here, and an input with its own scheme ignores the base.
TEST(UrlParse, ResolvesAgainstABase) {
  const auto base = parse("https://myvibrel.com/app/dashboard?tab=1#top");
  // Stops the test on failure, because the loop dereferences base.
  ASSERT_TRUE(base.has_value());
  const struct {
    const char* input;
    const char* href;
  } cases[] = {
      {"settings", "https://myvibrel.com/app/settings"},
      {"../x/./y/..", "https://myvibrel.com/x/"},
      {"?tab=2", "https://myvibrel.com/app/dashboard?tab=2"},
      {"#end", "https://myvibrel.com/app/dashboard?tab=1#end"},
      {"//www.myvibrel.com", "https://www.myvibrel.com/"},
      {"\\\\evil.example\\x", "https://evil.example/x"},
      {"mailto:a@b", "mailto:a@b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input " << c.input << ", want " << c.href);
    const auto url = parse(c.input, *base);
    // A failure is turned into text, so the mismatch shows the parser's reason in place of the
    // address.
    EXPECT_EQ(url ? url->href() : "failed: " + url.error().description, c.href);
  }
}

// Runs each domain through both modes of domain_to_ascii, where no value means refusal. Strict
// mode also refuses what the lenient one lets through: an underscore, an empty label as in
// "a..example", and labels that are too long.
TEST(DomainToAscii, StrictAddsStd3RulesAndDnsLengths) {
  // One character more than the 63 that DNS allows in a label.
  const std::string long_label(64, 'a');
  // More code points than ICU's own Punycode encoder takes.
  const std::string long_idn_label = std::string(1000, 'x') + "\xC3\xB1";  // "ñ"
  // Punycode keeps the ASCII characters in front, then a hyphen, then the code for the position
  // and value of the other one. At 1009 characters the label is far over the DNS limit, so only
  // the lenient mode accepts it.
  const std::string long_idn_ascii = "xn--" + std::string(1000, 'x') + "-nf7g";
  const struct {
    std::string domain;
    std::optional<std::string> lenient;
    std::optional<std::string> strict;
  } cases[] = {
      {"MyVibrel.com", "myvibrel.com", "myvibrel.com"},
      {"Bücher.example", "xn--bcher-kva.example", "xn--bcher-kva.example"},
      {"a_b.example", "a_b.example", std::nullopt},
      {long_label + ".example", long_label + ".example", std::nullopt},
      {"a..example", "a..example", std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"\xC2\xAD", std::nullopt, std::nullopt},  // soft hyphen maps to nothing
      {"a%b", std::nullopt, std::nullopt},
      {"xn--zca", "xn--zca", "xn--zca"},
      {"\xFF.example", std::nullopt, std::nullopt},  // ill-formed UTF-8
      {long_idn_label, long_idn_ascii, std::nullopt},
      {"a." + long_idn_label + ".example", "a." + long_idn_ascii + ".example", std::nullopt},
      // ICU decodes an A-label of any length: what it reads back is what was written.
      {long_idn_ascii, long_idn_ascii, std::nullopt},
  };
  for (const auto& c : cases) {
    // Cut to 80 characters so that the labels of a thousand characters do not flood the failure
    // message.
    SCOPED_TRACE(::testing::Message() << "domain " << c.domain.substr(0, 80) << ", lenient "
                                      << c.lenient.value_or("failure").substr(0, 80) << ", strict "
                                      << c.strict.value_or("failure"));
    const auto lenient = domain_to_ascii(c.domain);
    const auto strict = domain_to_ascii(c.domain, true);
    // Only success and the resulting text are compared; the error value is dropped.
    EXPECT_EQ(lenient ? std::optional(*lenient) : std::nullopt, c.lenient);
    EXPECT_EQ(strict ? std::optional(*strict) : std::nullopt, c.strict);
  }
}

}  // namespace
}  // namespace vibrel::url
