// Fuzz target for the URL parser: any bytes, with and without a base. A
// parsed URL must serialise to text that parses back to the same URL.
//
// With libFuzzer (clang, -fsanitize=fuzzer) the entry point below is all
// that is needed. Built with VIBREL_FUZZ_STANDALONE it gets a small driver:
//   url_fuzz INPUTS_FILE [ROUNDS]
// reads one starting input per line and runs each of them and ROUNDS random mutations of
// them (default 1000000), for sanitizer builds without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url/url.h"

namespace {

void check_round_trip(const vibrel::url::Url& url) {
  const std::string href = url.href();
  const auto again = vibrel::url::parse(href);
  if (!again || again->href() != href) std::abort();
  (void)url.origin();
  (void)url.host_with_port();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto base = vibrel::url::parse("https://user:pw@myvibrel.com:8443/a/b?q#f");
  static const auto file_base = vibrel::url::parse("file:///C:/dir/file");
  static const auto opaque_base = vibrel::url::parse("sc:opaque?q");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto url = vibrel::url::parse(input)) check_round_trip(*url);
  for (const auto* against : {&base, &file_base, &opaque_base}) {
    if (auto url = vibrel::url::parse(input, **against)) check_round_trip(*url);
  }
  (void)vibrel::url::domain_to_ascii(input);
  (void)vibrel::url::domain_to_ascii(input, true);
  return 0;
}

#ifdef VIBREL_FUZZ_STANDALONE
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: url_fuzz INPUTS_FILE [ROUNDS]\n";
    return 2;
  }
  std::vector<std::string> starts;
  std::ifstream file(argv[1], std::ios::binary);
  for (std::string line; std::getline(file, line);) starts.push_back(line);
  if (starts.empty()) starts.emplace_back("https://myvibrel.com/dashboard");
  const long rounds = argc > 2 ? std::atol(argv[2]) : 1000000;
  for (const auto& start : starts) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(start.data()), start.size());
  }
  std::mt19937_64 random(std::random_device{}());
  constexpr std::string_view kInteresting = ":/\\?#@[]%.|\t 0xX\xC3\xA9\xE2\x80\x8D\xFF";
  for (long round = 0; round < rounds; ++round) {
    std::string input = starts[random() % starts.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int edit = 0; edit < edits; ++edit) {
      const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
      switch (random() % 4) {
        case 0:
          input.insert(at, 1, kInteresting[random() % kInteresting.size()]);
          break;
        case 1:
          input.insert(at, 1, static_cast<char>(random() & 0xFF));
          break;
        case 2:
          if (at < input.size()) input.erase(at, 1 + random() % 3);
          break;
        default:
          input.insert(at, starts[random() % starts.size()].substr(0, 1 + random() % 8));
      }
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  std::cout << starts.size() << " starting inputs and " << rounds << " mutations ran clean\n";
  return 0;
}
#endif
