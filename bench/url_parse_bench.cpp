// URLs parsed per second (items_per_second), over every input of the
// web-platform-tests URL data and over the dashboard address the window
// checks on each navigation.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "url/url.h"
#include "url/wpt_json.h"

namespace {

using vibrel::url::Url;

struct Input {
  std::string text;
  std::optional<Url> base;
};

// The bases are parsed once, outside the timed loop; entries whose base does
// not parse are left out.
std::vector<Input> load_inputs() {
  const auto data = vibrel::url::testing::load_wpt_json(VIBREL_URL_DATA_DIR "/urltestdata.json");
  std::vector<Input> inputs;
  for (const auto& entry : data) {
    if (entry.is_string()) continue;
    Input input{entry["input"].get<std::string>(), std::nullopt};
    if (!entry["base"].is_null()) {
      auto base = vibrel::url::parse(entry["base"].get<std::string>());
      if (!base) continue;
      input.base = std::move(*base);
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

void BM_ParseWptInputs(benchmark::State& state) {
  const std::vector<Input> inputs = load_inputs();
  for (auto _ : state) {
    for (const Input& input : inputs) {
      auto url =
          input.base ? vibrel::url::parse(input.text, *input.base) : vibrel::url::parse(input.text);
      benchmark::DoNotOptimize(url);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * inputs.size()));
}
BENCHMARK(BM_ParseWptInputs);

void BM_ParseAndSerializeWptInputs(benchmark::State& state) {
  const std::vector<Input> inputs = load_inputs();
  for (auto _ : state) {
    for (const Input& input : inputs) {
      auto url =
          input.base ? vibrel::url::parse(input.text, *input.base) : vibrel::url::parse(input.text);
      if (url) {
        std::string href = url->href();
        benchmark::DoNotOptimize(href);
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * inputs.size()));
}
BENCHMARK(BM_ParseAndSerializeWptInputs);

void BM_ParseDashboardUrl(benchmark::State& state) {
  for (auto _ : state) {
    auto url = vibrel::url::parse("https://myvibrel.com/dashboard");
    benchmark::DoNotOptimize(url);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseDashboardUrl);

}  // namespace
