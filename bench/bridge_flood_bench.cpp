// Memory of the program's process while a page floods the bridge with calls
// the host never answers: the real engine (run it under a display, e.g.
// xvfb-run), the application's page scripts and dispatcher, a local page.
// After a first 1,000 posts, five floods of 100,000 more; the counters give
// the resident size after the first 1,000, after the first and after the last
// flood, the growth between them, and the height of the waves between the
// floods. The time is that of the 500,000 posts.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "access/capability.h"
#include "access/facility_manifests.h"
#include "config/asset_table.h"
#include "config/local_response.h"
#include "config/serve_local_request.h"
#include "config/window_origin.h"
#include "main_loop.h"
#include "page_script.h"
#include "platform/gtk/gtk_web_view.h"
#include "platform/gtk/make_gtk_platform.h"
#include "platform/window.h"
#include "shell/application.h"
#include "shell/command_dispatcher.h"
#include "temp_folder.h"
#include "url/url.h"

namespace {

using namespace vibrel;

constexpr char kPage[] = "vibrel://localhost/";
constexpr int kBatch = 10000;

// What the page posts: a call with a key that is not the run's, and a message
// that is not a call at all.
constexpr const char* kFloods[] = {
    R"(JSON.stringify({key: 'not the key', cmd: 'version', args: {}}))",
    R"('not a call')",
};

double resident_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Lets the engine finish with what it was sent, then hands freed heap back,
// so that the figure shows what is still held.
double settled_resident_mib() {
  e2e::run_for(std::chrono::milliseconds(500));
  ::malloc_trim(0);
  return resident_mib();
}

class FloodedPage {
 public:
  FloodedPage() {
    platform_ = platform::make_gtk_platform();
    if (!platform_->create_event_loop()) throw std::runtime_error("no display");
    auto context = platform_->create_engine_context(profile_.path(), {});
    if (!context) throw std::runtime_error("no engine context");
    context_ = std::move(*context);
    application_ = std::make_unique<Application>(*platform_);
    auto tables = resolve_capabilities({}, facility_manifests());
    if (!tables) throw std::runtime_error(tables.error().description);
    dispatcher_ = std::make_unique<CommandDispatcher>(
        application_->invoke_key(), std::make_shared<const AccessControl>(std::move(*tables)),
        std::vector<std::shared_ptr<Facility>>{});

    platform::WindowAttributes attributes;
    attributes.title = "Vibrel bridge flood";
    attributes.inner_size = {800, 600};
    auto window = platform_->create_window(std::move(attributes));
    if (!window) throw std::runtime_error("no window");
    window_ = std::move(*window);

    platform::WebViewConfig config;
    config.label = "main";
    config.start_url = kPage;
    config.page_scripts = application_->page_scripts();
    config.handlers.script_message = [this](platform::ScriptMessage message) {
      ++received_;
      dispatcher_->dispatch(std::move(message), {"main", "main", kPage});
    };
    config.handlers.local_request = [this](platform::SchemeRequest request) {
      platform::run_in_background(
          *platform_,
          [this, uri = request.uri] {
            return serve_local_request(assets_, uri, window_origin(*url::parse(kPage)));
          },
          [responder = request.responder](LocalResponse response) {
            responder->respond(to_scheme_response(response));
          });
    };
    auto view = window_->create_web_view(*context_, std::move(config));
    if (!view) throw std::runtime_error("no web view");
    view_ = std::move(*view);
    if (!e2e::run_until([this] {
          return e2e::evaluate(platform::webkit_view_of(*view_),
                               "typeof window.__VIBREL_BRIDGE__") == nlohmann::json("object");
        })) {
      throw std::runtime_error("the page did not load");
    }
  }

  ~FloodedPage() {
    view_.reset();
    window_.reset();
    e2e::run_for(std::chrono::milliseconds(50));
  }

  // Posts `count` messages made by `expression` and waits until the host has
  // taken them all.
  void post(const char* expression, int count) {
    for (int sent = 0; sent < count; sent += kBatch) {
      const int batch = std::min(kBatch, count - sent);
      const long target = received_ + batch;
      auto posted =
          e2e::evaluate(platform::webkit_view_of(*view_),
                        "{ const body = " + std::string(expression) + "; for (let i = 0; i < " +
                            std::to_string(batch) +
                            "; ++i) window.webkit.messageHandlers.vibrel.postMessage(body);"
                            " } true");
      if (posted != nlohmann::json(true)) throw std::runtime_error("the page did not post");
      if (!e2e::run_until([&] { return received_ >= target; }, std::chrono::minutes(5))) {
        throw std::runtime_error("the host did not receive every message");
      }
    }
  }

 private:
  e2e::TempFolder profile_{"vibrel-bench-profile"};
  std::unique_ptr<platform::Platform> platform_;
  std::shared_ptr<platform::EngineContext> context_;
  std::unique_ptr<Application> application_;
  std::unique_ptr<CommandDispatcher> dispatcher_;
  const AssetTable assets_ = embedded_asset_table();
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<platform::WebView> view_;
  long received_ = 0;
};

void BM_UnansweredBridgeFlood(benchmark::State& state) {
  const char* flood = kFloods[state.range(0)];
  FloodedPage page;
  page.post(flood, 1000);
  const double before = settled_resident_mib();
  // The engine's script heap in this process grows and is collected in
  // waves a few MiB high, so one figure after a flood says little; a trend
  // over several floods says whether anything is kept.
  constexpr int kRounds = 5;
  double first = 0, last = 0, low = 1e9, high = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      page.post(flood, 100000);
      last = settled_resident_mib();
      if (round == 0) first = last;
      low = std::min(low, last);
      high = std::max(high, last);
    }
  }
  state.counters["rss_after_1000_MiB"] = before;
  state.counters["rss_after_first_100000_MiB"] = first;
  state.counters["rss_after_last_100000_MiB"] = last;
  state.counters["growth_MiB"] = first - before;
  state.counters["growth_after_first_100000_MiB"] = last - first;
  state.counters["wave_MiB"] = high - low;
  state.SetItemsProcessed(state.iterations() * kRounds * 100000);
}
BENCHMARK(BM_UnansweredBridgeFlood)
    ->ArgName("flood")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
