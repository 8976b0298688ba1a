/*
 * Builds a process tree and its memory and CPU figures from the text files of /proc. Processes may
 * end at any point during the reading, so a file that cannot be read becomes an empty string,
 * which the parsers turn into no fields or zero. The tree comes from one pass over all parent
 * pids, and the totals add up the figures of each pid handed in.
 */
#include "process_tree.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace vibrel::bench {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fields of /proc/<pid>/stat after "pid (comm)", which may hold spaces.
std::vector<std::string> stat_fields(pid_t pid) {
  std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  // The name may itself hold a bracket: in "12 (a) b) S 1" only the last one ends it, leaving "S
  // 1".
  auto close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(stat.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// A "Name:   1234 kB" line of a /proc file, in MiB.
double kib_line_mib(const std::string& text, const std::string& name) {
  // The newline and the colon pin the whole name, so "Pss" matches neither "SwapPss:" nor
  // "Pss_Anon:".
  auto at = text.find("\n" + name + ":");
  if (at == std::string::npos) return 0;
  std::istringstream value(text.substr(text.find(':', at) + 1));
  double kib = 0;
  value >> kib;
  return kib / 1024.0;
}

}  // namespace

std::vector<pid_t> process_tree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    auto fields = stat_fields(pid);
    if (fields.size() > 1) children.emplace(std::stoi(fields[1]), pid);  // state, ppid, ...
  }
  std::vector<pid_t> tree{root};
  // The list grows while it is walked, which reaches grandchildren too; an index stays valid when
  // push_back reallocates, an iterator would not.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it) tree.push_back(it->second);
  }
  return tree;
}

ProcessFigures process_figures(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  ProcessFigures figures;
  const std::string stat = read_text(folder + "/stat");
  if (auto open = stat.find('('), close = stat.rfind(')');
      open != std::string::npos && close != std::string::npos && close > open) {
    figures.name = stat.substr(open + 1, close - open - 1);
  }
  const std::string rollup = read_text(folder + "/smaps_rollup");
  figures.pss_mib = kib_line_mib(rollup, "Pss");
  figures.rss_mib = kib_line_mib(rollup, "Rss");
  // utime, stime, cutime, cstime are fields 14 to 17 of stat; these are counted from 3.
  auto fields = stat_fields(pid);
  if (fields.size() > 14) {
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    // Field 14 sits at index 14 - 3 = 11 and field 17 at 14, hence the size check above. With 100
    // ticks a second, 250 ticks add 2.5 s.
    for (int i = 11; i <= 14; ++i) figures.cpu_seconds += std::stod(fields[i]) / tick;
  }
  return figures;
}

// Summed RSS counts a page shared by several processes once for each, while summed PSS splits it
// among them.
ProcessFigures total_figures(const std::vector<pid_t>& pids) {
  ProcessFigures total;
  for (pid_t pid : pids) {
    ProcessFigures one = process_figures(pid);
    total.pss_mib += one.pss_mib;
    total.rss_mib += one.rss_mib;
    total.cpu_seconds += one.cpu_seconds;
  }
  return total;
}

}  // namespace vibrel::bench
