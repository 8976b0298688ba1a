// The host conformance data (toascii.json and Unicode's IdnaTestV2), run
// through whole URLs as the upstream harness does: "https://" + input + "/x"
// must give exactly the expected host, or fail when none is expected.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>

#include "url/url.h"
#include "url/wpt_json.h"

namespace vibrel::url {
namespace {

using nlohmann::json;

// The code points that end a host are percent-encoded so that the whole input
// reaches the host parser, which decodes them again.
std::string encode_host_ending_code_points(const std::string& input) {
  std::string out;
  for (char c : input) {
    switch (c) {
      case ':':
        out += "%3A";
        break;
      case '/':
        out += "%2F";
        break;
      case '?':
        out += "%3F";
        break;
      case '#':
        out += "%23";
        break;
      case '\\':
        out += "%5C";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Empty when the entry passes, else what went wrong.
std::string check_host_entry(const json& entry) {
  const std::string input = encode_host_ending_code_points(entry["input"].get<std::string>());
  const auto result = parse("https://" + input + "/x");
  if (entry["output"].is_null()) {
    return result ? "parsed to " + result->href() + " but must fail" : "";
  }
  const auto expected = entry["output"].get<std::string>();
  if (!result) return "failed (" + result.error().description + "), want host " + expected;
  if (result->host_with_port() != expected || result->hostname() != expected ||
      result->pathname() != "/x" || result->href() != "https://" + expected + "/x") {
    return "gave " + result->href() + ", want host " + expected;
  }
  return "";
}

struct HostDataRun {
  int tests = 0;
  int passed = 0;
  int skipped = 0;
  std::map<std::string, std::string> failures;  // input → problem
};

HostDataRun run_host_data(const std::string& file) {
  const json data = testing::load_wpt_json(std::string(VIBREL_URL_DATA_DIR) + "/" + file);
  HostDataRun run;
  for (const json& entry : data) {
    if (entry.is_string()) continue;
    // An empty host cannot be written into a URL.
    if (entry["input"].get<std::string>().empty()) {
      ++run.skipped;
      continue;
    }
    ++run.tests;
    std::string problem = check_host_entry(entry);
    if (problem.empty()) {
      ++run.passed;
    } else {
      run.failures.emplace(entry["input"].get<std::string>(), std::move(problem));
    }
  }
  std::cout << file << ": " << run.passed << " of " << run.tests << " passed, " << run.skipped
            << " skipped (empty input)\n";
  return run;
}

TEST(ToAsciiData, EveryEntryMatches) {
  const HostDataRun run = run_host_data("toascii.json");
  for (const auto& [input, problem] : run.failures) {
    ADD_FAILURE() << "input " << json(input).dump() << ": " << problem;
  }
  EXPECT_EQ(run.tests, 43);
}

// Input → why the installed ICU answers differently from the data. ICU 72.1
// (Unicode 15.0) agrees with every entry of this snapshot; a newer data file
// or another ICU lists its differences here, each with its reason.
const std::map<std::string, std::string> kKnownIdnaDifferences = {};

TEST(IdnaTestV2Data, OnlyKnownDifferencesFail) {
  const HostDataRun run = run_host_data("IdnaTestV2.json");
  for (const auto& [input, problem] : run.failures) {
    if (!kKnownIdnaDifferences.contains(input)) {
      ADD_FAILURE() << "input " << json(input).dump() << ": " << problem;
    }
  }
  for (const auto& [input, reason] : kKnownIdnaDifferences) {
    EXPECT_TRUE(run.failures.contains(input))
        << "input " << json(input).dump() << " passes now; drop it from the known differences";
  }
}

}  // namespace
}  // namespace vibrel::url
