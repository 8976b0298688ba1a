// Every entry of the web-platform-tests URL data: parse with and without a
// base, then compare the serialisation, the origin and each component.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "url/url.h"
#include "url/wpt_json.h"

namespace vibrel::url {
namespace {

using nlohmann::json;

std::string describe(const json& entry) {
  std::string text = "input " + entry["input"].dump();
  text += " base " + entry["base"].dump();
  return text;
}

// Returns the mismatches of one entry, empty when it passes.
std::string check_entry(const json& entry) {
  const std::string input = entry["input"].get<std::string>();
  std::optional<std::expected<Url, ParseError>> base;
  if (!entry["base"].is_null()) base = parse(entry["base"].get<std::string>());

  // A base that is given but does not parse makes the whole entry a failed parse, so it is turned
  // into an error of its own and the input is not tried alone. A null base leaves the optional
  // empty and the input is parsed by itself.
  const bool base_failed = base && !base->has_value();
  const auto result = base_failed ? std::expected<Url, ParseError>(std::unexpect, ParseError{})
                      : base      ? parse(input, **base)
                                  : parse(input);
  // A missing "failure" key counts as false, so the entry is then expected to parse.
  if (entry.value("failure", false)) {
    return result ? "parsed as " + result->href() + " but must fail" : "";
  }
  if (!result) {
    // The error made up for a failed base carries no description of its own, hence the separate
    // text.
    return base_failed ? "base failed to parse" : "failed: " + result.error().description;
  }
  const Url& url = *result;
  const std::pair<const char*, std::string> components[] = {
      {"href", url.href()},         {"protocol", url.protocol()},   {"username", url.username()},
      {"password", url.password()}, {"host", url.host_with_port()}, {"hostname", url.hostname()},
      {"port", url.port_text()},    {"pathname", url.pathname()},   {"search", url.search()},
      {"hash", url.hash()},         {"origin", url.origin()},
  };
  std::string mismatches;
  for (const auto& [name, actual] : components) {
    // Not every entry lists every component. One that is absent from the entry is not compared, so
    // it cannot fail the test.
    if (!entry.contains(name)) continue;
    const auto expected = entry[name].get<std::string>();
    if (actual != expected) {
      // Dumping as JSON quotes both values and escapes control characters, so a difference in a
      // tab or newline shows in the report.
      mismatches += std::string(name) + ": got " + json(actual).dump() + ", want " +
                    json(expected).dump() + "; ";
    }
  }
  return mismatches;
}

TEST(UrlTestData, EveryEntryMatches) {
  const json data = testing::load_wpt_json(VIBREL_URL_DATA_DIR "/urltestdata.json");
  int tests = 0;
  int passed = 0;
  for (const json& entry : data) {
    if (entry.is_string()) continue;
    ++tests;
    const std::string mismatches = check_entry(entry);
    if (mismatches.empty()) {
      ++passed;
    } else {
      ADD_FAILURE() << describe(entry) << ": " << mismatches;
    }
  }
  std::cout << "urltestdata.json: " << passed << " of " << tests << " passed\n";
  // Pins the number of entries, so an empty or shortened data file fails although no entry
  // mismatched.
  EXPECT_EQ(tests, 601);
}

}  // namespace
}  // namespace vibrel::url
