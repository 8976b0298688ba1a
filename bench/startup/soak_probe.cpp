// Memory of Vibrel over a long session, measured from outside: the real
// program against the service stand-in (stand_in_program.h), whose pages do
// the work a long day would: they navigate between the dashboard and another
// service page 1,000 times, make 100 bridge calls on every page (100,000 in
// all), and start a download every 100 pages (10 in all). The resident size of
// the program's own process and of its web processes is read once the session
// has warmed up and again at its end; the growth between the two is what a
// session leaks.
//
// Run it as root on an X display (run.sh soak sets one up):
//   soak_probe [--navigations N]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "process_tree.h"
#include "service_stand_in.h"
#include "stand_in_program.h"

namespace vibrel::bench {
namespace {

using namespace std::chrono_literals;
using test::ServiceStandIn;
using test::StandInProgram;

constexpr char kOtherPath[] = "/soak/other";
constexpr char kFilePath[] = "/soak/file";
// The pages ask for this once warmed up and once at the end; its answer is
// held back, so that the page is quiet while the figures are read.
constexpr char kMarkPath[] = "/soak/mark";
constexpr auto kQuietTime = 2000ms;
constexpr auto kSettle = 1000ms;
constexpr int kCallsPerPage = 100;
constexpr int kDownloadEvery = 100;
constexpr int kWarmUpPages = 50;
constexpr std::size_t kDownloadBytes = 256 * 1024;
constexpr auto kSessionTimeout = 30min;
constexpr auto kDownloadsTimeout = 30s;
// Long enough for the file's answer to arrive, so that the next navigation
// does not stop its download before it starts.
constexpr int kDownloadPauseMs = 1000;
constexpr std::string_view kWebProcessName = "WebKitWebProces";  // comm keeps 15 bytes

// Both service pages: each does its share of the session, then goes to the other.
std::string soak_page(int navigations) {
  auto constant = [](const char* name, int value) {
    return "const " + std::string(name) + " = " + std::to_string(value) + ";\n";
  };
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Vibrel soak</title></head>"
         "<body><script>\n" +
         constant("total", navigations) + constant("calls", kCallsPerPage) +
         constant("downloadEvery", kDownloadEvery) + constant("downloadPause", kDownloadPauseMs) +
         constant("warmAt", kWarmUpPages) + R"(
const n = Number(new URLSearchParams(location.search).get('n') || 0);
const pause = ms => new Promise(done => setTimeout(done, ms));
addEventListener('load', async () => {
  if (n >= total) {
    await fetch('/soak/mark?at=end');
    return;
  }
  const bridge = window.__VIBREL_BRIDGE__;
  const pending = [];
  for (let i = 0; i < calls; ++i) pending.push(bridge.invoke('soak', {page: n, call: i}).catch(() => {}));
  await Promise.all(pending);
  if (n === warmAt) await fetch('/soak/mark?at=warm');
  if (n % downloadEvery === downloadEvery - 1) {
    location.href = '/soak/file?n=' + n;
    await pause(downloadPause);
  }
  location.href = (location.pathname === '/dashboard' ? '/soak/other' : '/dashboard') + '?n=' + (n + 1);
});
</script></body></html>)";
}

struct Figures {
  double host_rss_mib = 0;
  double web_rss_mib = 0;  // every web process of the program
  int web_processes = 0;
};

Figures read_figures(pid_t program) {
  Figures figures;
  for (pid_t pid : process_tree(program)) {
    ProcessFigures one = process_figures(pid);
    if (pid == program) {
      figures.host_rss_mib = one.rss_mib;
    } else if (one.name == kWebProcessName) {
      figures.web_rss_mib += one.rss_mib;
      ++figures.web_processes;
    }
  }
  return figures;
}

int downloads_in(const std::filesystem::path& folder) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // The engine writes to "<name>.wkdownload" until the file is complete.
    const std::string name = entry.path().filename().string();
    if (name.rfind("soak-", 0) == 0 && entry.path().extension() != ".wkdownload") ++count;
  }
  return count;
}

int run(int navigations) {
  ServiceStandIn service(test::Listening::Later);
  const std::string page = soak_page(navigations);
  service.serve_html(std::string(test::kDashboardPath), page);
  service.serve_html(kOtherPath, page);
  test::StandInResponse file;
  file.content_type = "application/octet-stream";
  file.headers.emplace_back("Content-Disposition", "attachment; filename=\"soak-file.bin\"");
  file.body.assign(kDownloadBytes, 'v');
  service.serve(kFilePath, std::move(file));
  test::StandInResponse mark;
  mark.status = 204;
  mark.delay = kQuietTime;
  service.serve(kMarkPath, std::move(mark));
  service.start();

  const auto started = std::chrono::steady_clock::now();
  StandInProgram program(service);
  if (!service.wait_for_hits(kMarkPath, 1, kSessionTimeout)) {
    std::fprintf(stderr, "soak_probe: the session did not warm up\n");
    return 1;
  }
  std::this_thread::sleep_for(kSettle);
  const Figures warm = read_figures(program.pid());
  if (!service.wait_for_hits(kMarkPath, 2, kSessionTimeout)) {
    std::fprintf(stderr, "soak_probe: the session did not end\n");
    return 1;
  }
  std::this_thread::sleep_for(kSettle);
  const Figures end = read_figures(program.pid());
  const double minutes =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
  const int expected_downloads = navigations / kDownloadEvery;
  const auto downloads_end = std::chrono::steady_clock::now() + kDownloadsTimeout;
  int downloads = downloads_in(program.home() / "Downloads");
  while (downloads < expected_downloads && std::chrono::steady_clock::now() < downloads_end) {
    std::this_thread::sleep_for(100ms);
    downloads = downloads_in(program.home() / "Downloads");
  }
  const int pages = service.hits(test::kDashboardPath) + service.hits(kOtherPath);

  std::printf("%d navigations, %d bridge calls, %d downloads in %.1f min\n", pages - 1,
              (pages - 1) * kCallsPerPage, downloads, minutes);
  std::printf("\n| figure (MiB) | after %d pages | at the end | growth |\n|---|---|---|---|\n",
              kWarmUpPages + 1);
  std::printf("| host process RSS | %.1f | %.1f | %+.1f |\n", warm.host_rss_mib, end.host_rss_mib,
              end.host_rss_mib - warm.host_rss_mib);
  std::printf("| web process RSS (%d, then %d) | %.1f | %.1f | %+.1f |\n", warm.web_processes,
              end.web_processes, warm.web_rss_mib, end.web_rss_mib,
              end.web_rss_mib - warm.web_rss_mib);
  return 0;
}

}  // namespace
}  // namespace vibrel::bench

int main(int argc, char** argv) {
  int navigations = 1000;
  if (argc == 3 && std::string(argv[1]) == "--navigations") {
    navigations = std::atoi(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: soak_probe [--navigations N]\n");
    return 2;
  }
  if (navigations <= vibrel::bench::kWarmUpPages) {
    std::fprintf(stderr, "soak_probe: more than %d navigations, please\n",
                 vibrel::bench::kWarmUpPages);
    return 2;
  }
  if (geteuid() != 0) {
    std::fprintf(stderr, "soak_probe: needs root (private mount namespaces)\n");
    return 2;
  }
  try {
    return vibrel::bench::run(navigations);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soak_probe: %s\n", e.what());
    return 1;
  }
}
