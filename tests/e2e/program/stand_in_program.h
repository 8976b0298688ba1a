#pragma once
// The real `vibrel` executable (or another program), run against a ServiceStandIn
// (service_stand_in.h) without any switch in the program and without changing
// the machine: the program is started in a private mount namespace in which
//   /etc/hosts                          sends myvibrel.com, www.myvibrel.com
//                                       and frame.test to 127.0.0.1, and
//   /etc/ssl/certs/ca-certificates.crt  (the trust store GnuTLS reads for
//                                       glib-networking, so for the engine's
//                                       network process) also holds the test CA,
// both bind-mounted copies visible to the program and the engine's processes
// only. It gets its own HOME and XDG folders (a fresh temporary home, or one
// given, e.g. to start a second run on the same profile), and the display of
// the test.
//
// The program is ended (SIGKILL) when the object goes, and also if the test
// process dies first. Needs root (mount namespaces), as the tests run.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "service_stand_in.h"

namespace vibrel::test {

class StandInProgram {
 public:
  // Starts `executable` (by default the program built as VIBREL_EXECUTABLE)
  // with `arguments`, its HOME at `home` (created when missing; when none is
  // given, a temporary folder removed at the end). Throws when it cannot be
  // started.
  explicit StandInProgram(const ServiceStandIn& service, std::filesystem::path home = {},
                          std::vector<std::string> arguments = {},
                          std::filesystem::path executable = VIBREL_EXECUTABLE);
  ~StandInProgram();
  StandInProgram(const StandInProgram&) = delete;
  StandInProgram& operator=(const StandInProgram&) = delete;

  pid_t pid() const { return pid_; }
  const std::filesystem::path& home() const { return home_; }

  // The program's exit status (128 + signal when a signal ended it), or none
  // when it is still running after `timeout`.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  // Ends the program now (SIGKILL) and reaps it. Safe to call again.
  void kill();

  // The engine's web processes (WebKitWebProcess) the program runs now.
  std::vector<pid_t> web_processes() const;
  // Waits until the program runs a web process, then SIGKILLs every one of
  // them, as a crash would end them. False when none appeared in `timeout`.
  bool kill_web_processes(std::chrono::milliseconds timeout);

 private:
  std::filesystem::path home_;
  bool own_home_ = false;
  std::filesystem::path files_;  // the copies bound over /etc
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace vibrel::test
