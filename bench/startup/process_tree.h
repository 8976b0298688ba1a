#pragma once
// What a program and every process it started (the engine's web and network
// processes, the sandbox's helpers) hold and have used, read from /proc as an
// outside observer sees them. Reading other processes' memory maps needs root
// or the same user.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vibrel::bench {

struct ProcessFigures {
  std::string name;    // the kernel's name for one process, empty for a sum
  double pss_mib = 0;  // proportional set size: shared pages split among their users
  double rss_mib = 0;
  double cpu_seconds = 0;  // user + system, with that of reaped children
};

// `root` and all its descendants alive now, `root` first.
std::vector<pid_t> process_tree(pid_t root);

// Figures of one process; zero for one that has gone.
ProcessFigures process_figures(pid_t pid);

// The sum over `pids`.
ProcessFigures total_figures(const std::vector<pid_t>& pids);

}  // namespace vibrel::bench
