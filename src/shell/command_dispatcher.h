#pragma once
// The host side of the bridge: takes one message a page posted, checks the
// run's invoke key, judges the call against the grant tables and hands it to
// the facility or application command handler that answers it. Refusals are
// answered with their text, and so is a call with the key that cannot be read;
// a message without the run's key is not answered at all, only counted on
// standard error.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_control.h"
#include "access/facility.h"
#include "platform/script_message.h"
#include "shell/throttled_report.h"

namespace vibrel {

// Who is calling: the labels of the window and web view the message came
// from, and the address of the page shown there.
struct Caller {
  std::string window;
  std::string web_view;
  std::string page_url;
};

// Takes an application command (its whole name in `call.command`) and returns
// true, or returns false without answering when it has no such command.
using AppCommandHandler = std::function<bool(CommandCall call, CommandReply reply)>;

// The handler in place when the application defines no commands of its own.
AppCommandHandler default_command_handler();

void write_to_standard_error(std::string_view line);

class CommandDispatcher {
 public:
  CommandDispatcher(std::string invoke_key, std::shared_ptr<const AccessControl> access,
                    std::vector<std::shared_ptr<Facility>> facilities,
                    AppCommandHandler app_commands = default_command_handler(),
                    DiagnosticSink diagnostics = write_to_standard_error,
                    SteadyClock clock = std::chrono::steady_clock::now);

  // Never throws; whatever goes wrong ends as a reply, or as a diagnostic line.
  void dispatch(platform::ScriptMessage message, const Caller& caller) noexcept;

 private:
  void dispatch_checked(platform::ScriptMessage message, const Caller& caller);
  Facility* find_facility(std::string_view name) const;

  std::string envelope_head_;
  std::shared_ptr<const AccessControl> access_;
  std::vector<std::shared_ptr<Facility>> facilities_;
  AppCommandHandler app_commands_;
  DiagnosticSink diagnostics_;
  ThrottledReport unkeyed_;
};

}  // namespace vibrel
