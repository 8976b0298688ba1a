// Start-up and memory of Vibrel against the bare engine program (bare_engine),
// measured from outside, as a user's launch meets them: each program is
// started against the service stand-in, which it reaches as
// https://myvibrel.com/dashboard (stand_in_program.h); the probe waits for the
// page's first pixels on the display, waits 300 ms more, and reads the memory
// and CPU time of the program's whole process tree. Rounds interleave the
// programs so that a busy machine weighs on all of them alike; the figures are
// medians, and the ratios are medians of each round's ratio.
//
// Run it as root on an X display (run.sh sets one up):
//   startup_probe [--rounds N] [--delay MS] [--no-ephemeral] [--returning]
//                 [--processes] [--vibrel PATH]
// --delay holds back each TLS handshake and each answer of the service this
// long; --returning measures a returning user's launches: each program keeps
// one home folder (profile, cache, cookies) over all its rounds, after one
// launch that is not measured; --processes lists each measured process's own
// figures; --vibrel measures another build of the program (e.g. an older one).

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "paint_watch.h"
#include "process_tree.h"
#include "service_stand_in.h"
#include "stand_in_program.h"
#include "temp_folder.h"

namespace vibrel::bench {
namespace {

using namespace std::chrono_literals;
using test::ServiceStandIn;
using test::StandInProgram;

// The dashboard every program is served: one colour from edge to edge, which
// is neither the X server's black (what a window shows before anything is
// drawn in it) nor the toolkit's or the engine's light background, so that the
// page's first paint is plain to see.
constexpr std::uint32_t kPageColour = ServiceStandIn::kDashboardColour;
std::string dashboard_page() {
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%06x", kPageColour);
  return std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>Vibrel</title>") +
         "<style>html,body{margin:0;height:100%;background:" + colour +
         "}</style></head><body></body></html>";
}
constexpr auto kPollInterval = 2ms;
constexpr auto kPaintTimeout = 60s;
constexpr auto kSettleAfterPaint = 300ms;

struct Options {
  int rounds = 15;
  std::chrono::milliseconds delay{0};
  bool ephemeral = true;
  bool returning = false;
  bool processes = false;
  std::filesystem::path vibrel = VIBREL_EXECUTABLE;
};

struct Contender {
  const char* name;
  std::filesystem::path executable;
  std::vector<std::string> arguments;
  std::filesystem::path home;  // kept over the rounds; empty: a fresh one each launch
};

struct Sample {
  double shown_ms = 0;  // launch to the window on the display
  double paint_ms = 0;
  double tree_pss_mib = 0;
  double tree_rss_mib = 0;
  double cpu_seconds = 0;
  double host_rss_mib = 0;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: startup_probe [--rounds N] [--delay MS] [--no-ephemeral] [--returning]\n"
               "                     [--processes] [--vibrel PATH]\n");
  std::exit(2);
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    auto number = [&] {
      if (i + 1 >= argc) usage();
      char* end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 0) usage();
      return value;
    };
    if (option == "--rounds") {
      options.rounds = static_cast<int>(number());
      if (options.rounds < 1) usage();
    } else if (option == "--delay") {
      options.delay = std::chrono::milliseconds(number());
    } else if (option == "--no-ephemeral") {
      options.ephemeral = false;
    } else if (option == "--returning") {
      options.returning = true;
    } else if (option == "--processes") {
      options.processes = true;
    } else if (option == "--vibrel" && i + 1 < argc) {
      options.vibrel = argv[++i];
    } else {
      usage();
    }
  }
  return options;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

// Ends the program and everything it started, and waits until all of it is
// gone, so that the next launch has the machine to itself.
void end_tree(StandInProgram& program) {
  std::vector<pid_t> tree = process_tree(program.pid());
  for (pid_t pid : tree) ::kill(pid, SIGKILL);
  program.kill();
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::any_of(tree.begin() + 1, tree.end(), alive) &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
  }
}

std::optional<Sample> measure(const ServiceStandIn& service, PaintWatch& watch,
                              const Contender& contender, bool list_processes) {
  const auto launched = std::chrono::steady_clock::now();
  StandInProgram program(service, contender.home, contender.arguments, contender.executable);
  auto painted = watch.wait_for_colour(program.pid(), kPageColour, kPollInterval, kPaintTimeout);
  if (!painted) {
    std::fprintf(stderr, "%s: no page painted within %lld s\n", contender.name,
                 static_cast<long long>(kPaintTimeout.count()));
    end_tree(program);
    return std::nullopt;
  }
  std::this_thread::sleep_for(kSettleAfterPaint);
  Sample sample;
  auto since_launch = [&](auto moment) {
    return std::chrono::duration<double, std::milli>(moment - launched).count();
  };
  sample.shown_ms = since_launch(painted->shown);
  sample.paint_ms = since_launch(painted->painted);
  const std::vector<pid_t> pids = process_tree(program.pid());
  ProcessFigures tree = total_figures(pids);
  if (list_processes) {
    for (pid_t pid : pids) {
      ProcessFigures one = process_figures(pid);
      std::fprintf(stderr, "  %-16s %7d  PSS %6.1f MiB  RSS %6.1f MiB  CPU %.2f s\n",
                   one.name.c_str(), pid, one.pss_mib, one.rss_mib, one.cpu_seconds);
    }
  }
  sample.tree_pss_mib = tree.pss_mib;
  sample.tree_rss_mib = tree.rss_mib;
  sample.cpu_seconds = tree.cpu_seconds;
  sample.host_rss_mib = process_figures(program.pid()).rss_mib;
  end_tree(program);
  return sample;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Figure {
  const char* name;
  double Sample::*field;
  const char* format;  // of one value
};

constexpr Figure kFigures[] = {
    {"launch → window shown (ms)", &Sample::shown_ms, "%.0f"},
    {"launch → page painted (ms)", &Sample::paint_ms, "%.0f"},
    {"tree PSS 300 ms after paint (MiB)", &Sample::tree_pss_mib, "%.1f"},
    {"tree RSS (MiB)", &Sample::tree_rss_mib, "%.0f"},
    {"CPU, all processes (s)", &Sample::cpu_seconds, "%.2f"},
    {"host process RSS (MiB)", &Sample::host_rss_mib, "%.1f"},
};

std::string formatted(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// rounds[r][c]: contender c's sample in round r; contender 0 is Vibrel and
// the last the bare program with a persistent profile.
void print_table(const std::vector<Contender>& contenders,
                 const std::vector<std::vector<Sample>>& rounds) {
  std::printf("\n| figure (median) |");
  for (const auto& contender : contenders) std::printf(" %s |", contender.name);
  std::printf(" Vibrel / bare persistent (quartiles) |\n|---|");
  for (std::size_t c = 0; c <= contenders.size(); ++c) std::printf("---|");
  std::printf("\n");
  const std::size_t bare = contenders.size() - 1;
  for (const Figure& figure : kFigures) {
    std::printf("| %s |", figure.name);
    for (std::size_t c = 0; c < contenders.size(); ++c) {
      std::vector<double> values;
      for (const auto& round : rounds) values.push_back(round[c].*figure.field);
      std::printf(" %s |", formatted(figure.format, median(values)).c_str());
    }
    std::vector<double> ratios;
    for (const auto& round : rounds) {
      ratios.push_back(round[0].*figure.field / round[bare].*figure.field);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf(" %.2f (%.2f–%.2f) |\n", median(ratios), ratios[ratios.size() / 4],
                ratios[(ratios.size() * 3) / 4]);
  }
}

int run(const Options& options) {
  std::vector<Contender> contenders{{"Vibrel", options.vibrel, {}, {}}};
  if (options.ephemeral) {
    contenders.push_back({"bare, ephemeral", VIBREL_BARE_ENGINE, {"--ephemeral"}, {}});
  }
  contenders.push_back({"bare, persistent profile", VIBREL_BARE_ENGINE, {}, {}});

  ServiceStandIn service(test::Listening::Later);
  test::StandInResponse dashboard;
  dashboard.body = dashboard_page();
  dashboard.delay = options.delay;
  service.serve(std::string(test::kDashboardPath), std::move(dashboard));
  service.delay_handshakes(options.delay);
  service.start();
  PaintWatch watch;

  std::vector<std::unique_ptr<e2e::TempFolder>> homes;  // kept for all of a program's launches
  if (options.returning) {
    for (Contender& contender : contenders) {
      homes.push_back(std::make_unique<e2e::TempFolder>("vibrel-returning-home"));
      contender.home = homes.back()->path();
      if (!measure(service, watch, contender, false)) return 1;  // the first launch, not counted
    }
  }

  std::printf("%d interleaved rounds%s; service delay %lld ms per handshake and per answer\n",
              options.rounds, options.returning ? " of returning users" : "",
              static_cast<long long>(options.delay.count()));
  std::printf("Vibrel: %s\nload average before: %s\n", options.vibrel.c_str(),
              load_average().c_str());
  std::fflush(stdout);

  std::vector<std::vector<Sample>> rounds;
  int failed = 0;
  for (int r = 0; r < options.rounds; ++r) {
    std::vector<Sample> round(contenders.size());
    bool complete = true;
    // Each round starts with another program, so none is always first after a pause.
    for (std::size_t i = 0; i < contenders.size() && complete; ++i) {
      const std::size_t c = (i + static_cast<std::size_t>(r)) % contenders.size();
      auto sample = measure(service, watch, contenders[c], options.processes);
      if (!sample) {
        complete = false;
        break;
      }
      round[c] = *sample;
      std::fprintf(
          stderr,
          "round %d/%d %-26s shown %5.0f ms  painted %5.0f ms  PSS %6.1f MiB  RSS %4.0f MiB  CPU "
          "%.2f s  host %5.1f MiB\n",
          r + 1, options.rounds, contenders[c].name, sample->shown_ms, sample->paint_ms,
          sample->tree_pss_mib, sample->tree_rss_mib, sample->cpu_seconds, sample->host_rss_mib);
    }
    if (complete) {
      rounds.push_back(std::move(round));
    } else {
      ++failed;
    }
  }
  std::printf("load average after: %s\n", load_average().c_str());
  if (failed) std::printf("%d round(s) left out: a program did not paint\n", failed);
  if (rounds.empty()) return 1;
  print_table(contenders, rounds);
  return 0;
}

}  // namespace
}  // namespace vibrel::bench

int main(int argc, char** argv) {
  auto options = vibrel::bench::parse_options(argc, argv);
  if (geteuid() != 0) {
    std::fprintf(stderr, "startup_probe: needs root (private mount namespaces)\n");
    return 2;
  }
  try {
    return vibrel::bench::run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup_probe: %s\n", e.what());
    return 1;
  }
}
