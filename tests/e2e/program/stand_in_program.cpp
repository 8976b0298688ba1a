/*
 * Runs an executable in a mount namespace of its own, where edited copies of the hosts file and of
 * the CA bundle lie over the machine's. The constructor makes the copies, the argument vector and
 * the environment first and then forks; the child sets up its group, death signal and mounts
 * before it execs. The parent keeps the child's pid. wait_exit() and kill() share status_, which
 * is set once the child has been reaped and from then on keeps both away from the pid. The web
 * process helpers work from /proc instead.
 */
#include "stand_in_program.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "x_session.h"

namespace vibrel::test {
namespace {

using namespace std::chrono_literals;

constexpr char kHostsFile[] = "/etc/hosts";
// GnuTLS's built-in trust store on Debian (its default-trust-store-file), which
// glib-networking hands to every TLS connection of the engine.
constexpr char kTrustStore[] = "/etc/ssl/certs/ca-certificates.crt";
constexpr std::string_view kWebProcessName = "WebKitWebProces";  // comm keeps 15 bytes

// A file that cannot be opened gives an empty string, not an error. read_stat() relies on this
// when a process ends between being listed and being read.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path make_temp_folder(const char* prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
  // folder's path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}

// In the child between fork and exec only async-signal-safe calls are made.
[[noreturn]] void fail_in_child(const char* what) {
  const char* reason = strerror(errno);
  const char prefix[] = "stand-in program: cannot ";
  (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!write(STDERR_FILENO, what, strlen(what));
  (void)!write(STDERR_FILENO, ": ", 2);
  (void)!write(STDERR_FILENO, reason, strlen(reason));
  (void)!write(STDERR_FILENO, "\n", 1);
  // _exit runs none of the exit handlers and flushes none of the stdio buffers that the fork
  // copied from the test.
  _exit(127);
}

// The process's parent pid and name from /proc/<pid>/stat ("pid (comm) state ppid ...").
bool read_stat(pid_t pid, pid_t& parent, std::string& name) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  auto open = stat.find('(');
  // The name may itself hold spaces and parentheses, so it ends at the last ')': "42 (a) b) S 7"
  // gives the name "a) b" and the parent 7.
  auto close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  name = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  rest >> state >> parent;
  return static_cast<bool>(rest);
}

}  // namespace

StandInProgram::StandInProgram(const ServiceStandIn& service, std::filesystem::path home,
                               std::vector<std::string> arguments, std::filesystem::path executable)
    : home_(std::move(home)) {
  if (home_.empty()) {
    home_ = make_temp_folder("vibrel-program-home");
    own_home_ = true;
  }
  std::filesystem::create_directories(home_);

  // The copies live beside the home, so a second run on the same home gets its own.
  files_ = make_temp_folder("vibrel-program-etc");
  std::string hosts = read_file(kHostsFile);
  // Without the line break the first added entry would run on from the file's last line.
  if (!hosts.empty() && hosts.back() != '\n') hosts += '\n';
  hosts += "127.0.0.1 " + std::string(kStandInHost) + "\n";
  hosts += "127.0.0.1 " + std::string(kStandInWwwHost) + "\n";
  hosts += "127.0.0.1 " + std::string(kStandInFrameHost) + "\n";
  std::string hosts_copy = (files_ / "hosts").string();
  write_file(hosts_copy, hosts);
  std::string bundle = read_file(kTrustStore);
  if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
  bundle += read_file(service.ca_certificate());
  std::string bundle_copy = (files_ / "ca-certificates.crt").string();
  write_file(bundle_copy, bundle);

  // Everything the child needs is made before the fork.
  std::string program = executable.string();
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text's strings, so argv_text must not change or go before the
  // exec; the same holds for envp and env_text.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = program_environment(home_.string());
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Taken before the fork: if the test dies before the child has set its death signal, no signal
  // comes, and only a changed parent pid shows it.
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork the program");
  if (pid_ == 0) {
    // Its own process group, so that kill() reaches the engine's processes too.
    setpgid(0, 0);
    // The kernel sends this signal when the thread that forked ends, so the object belongs on a
    // thread that outlives the program.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail_in_child("set its death signal");
    if (getppid() != parent) _exit(127);  // the test is already gone
    if (unshare(CLONE_NEWNS) != 0) fail_in_child("make a mount namespace");
    // Nothing mounted below may leak back into the machine's namespace.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      fail_in_child("make the mounts private");
    }
    if (mount(hosts_copy.c_str(), kHostsFile, nullptr, MS_BIND, nullptr) != 0) {
      fail_in_child("bind the hosts file");
    }
    if (mount(bundle_copy.c_str(), kTrustStore, nullptr, MS_BIND, nullptr) != 0) {
      fail_in_child("bind the trust store");
    }
    // The namespace and its mounts survive the exec, and processes the program starts inherit
    // them. execve returns only when it fails.
    execve(program.c_str(), argv.data(), envp.data());
    fail_in_child("start the program");
  }
}

StandInProgram::~StandInProgram() {
  // The program has to be gone before its folders are removed, as it could still be writing to
  // them.
  kill();
  std::error_code ignored;
  std::filesystem::remove_all(files_, ignored);
  if (own_home_) std::filesystem::remove_all(home_, ignored);
}

std::optional<int> StandInProgram::wait_exit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  auto end = std::chrono::steady_clock::now() + timeout;
  // The status is looked at before the clock, so a timeout of 0 still polls once.
  do {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // A program ended by SIGKILL (9) gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

void StandInProgram::kill() {
  // Without a child pid_ is -1, and the group kill below would address process 1. The second kill
  // covers a child that has not yet moved into its own group.
  if (status_ || pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<pid_t> StandInProgram::web_processes() const {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    pid_t parent = 0;
    std::string command;
    // Only direct children of the program count, so web processes of another program on the
    // machine are left out.
    if (read_stat(pid, parent, command) && parent == pid_ && command == kWebProcessName) {
      found.push_back(pid);
    }
  }
  return found;
}

bool StandInProgram::kill_web_processes(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  std::vector<pid_t> found = web_processes();
  while (found.empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
    found = web_processes();
  }
  for (pid_t pid : found) ::kill(pid, SIGKILL);
  return !found.empty();
}

}  // namespace vibrel::test
