/*
 * Answers three page commands that open things outside the window. Each command checks its
 * arguments on the calling thread and replies at once with an error text if they are malformed;
 * the two open commands then test the caller's scope. Only after that does the target move to a
 * background task, whose completion callback sends the reply. A command that is recognised
 * therefore gets its reply either from the early checks or from that callback, and success is
 * reported as JSON null.
 */
#include "navigation/launcher.h"

#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "access/facility_manifests.h"
#include "navigation/link_click_script.h"
#include "navigation/open_scope.h"
#include "navigation/shell_open.h"
#include "navigation/show_in_folder.h"

namespace vibrel {
namespace {

constexpr std::string_view kOpenLink = "open_link";
constexpr std::string_view kOpenFile = "open_file";
constexpr std::string_view kShowInFolder = "show_in_folder";

constexpr std::string_view kUrlArgument = "url";
constexpr std::string_view kPathArgument = "path";
constexpr std::string_view kPathsArgument = "paths";
constexpr std::string_view kWithArgument = "with";
// Pages name the window itself this way; here that means "no program".
constexpr std::string_view kInAppBrowser = "inAppBrowser";

constexpr std::string_view kNotAllowedUrl = "Not allowed to open url ";
constexpr std::string_view kNotAllowedPath = "Not allowed to open path ";
constexpr std::string_view kWithProgram = " with ";
constexpr std::string_view kInvalidArgument = "invalid argument `";
constexpr std::string_view kExpectedString = "`: expected a string";
constexpr std::string_view kExpectedStringArray = "`: expected an array of strings";

using Reply = std::expected<nlohmann::json, std::string>;

// The opening backtick is in kInvalidArgument and the closing one starts `expected`, so the name
// "url" gives "invalid argument `url`: expected a string".
std::string invalid_argument(std::string_view name, std::string_view expected) {
  std::string text(kInvalidArgument);
  text += name;
  text += expected;
  return text;
}

std::optional<std::string> string_argument(const nlohmann::json& arguments, std::string_view name) {
  const auto found = arguments.find(name);
  // A missing argument and one of the wrong type give the same result, so callers report both with
  // one message.
  if (found == arguments.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// `with` is optional: absent, null and "inAppBrowser" all mean no program.
std::expected<std::optional<std::string>, std::string> program_argument(
    const nlohmann::json& arguments) {
  // The result has two layers: the outer one fails only for a value of the wrong type, while an
  // empty inner optional is a valid answer meaning that no program was named. Callers must test
  // the outer layer first and then pass the inner one on.
  const auto found = arguments.find(kWithArgument);
  if (found == arguments.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) {
    return std::unexpected(invalid_argument(kWithArgument, kExpectedString));
  }
  auto program = found->get<std::string>();
  if (program == kInAppBrowser) return std::nullopt;
  return program;
}

std::optional<std::vector<std::string>> string_array_argument(const nlohmann::json& arguments,
                                                              std::string_view name) {
  const auto found = arguments.find(name);
  if (found == arguments.end() || !found->is_array()) return std::nullopt;
  std::vector<std::string> values;
  for (const auto& value : *found) {
    // One element that is not a string rejects the whole array; an empty array is accepted and
    // gives an empty list.
    if (!value.is_string()) return std::nullopt;
    values.push_back(value.get<std::string>());
  }
  return values;
}

// Names the program only when one was asked for: the path "C:\a.txt" with the program "editor"
// ends as "Not allowed to open path C:\a.txt with editor".
std::string refusal(std::string_view prefix, const std::string& target,
                    const std::optional<std::string>& program) {
  std::string text(prefix);
  text += target;
  if (program) {
    text += kWithProgram;
    text += *program;
  }
  return text;
}

}  // namespace

std::string_view Launcher::name() const { return kLauncherFacility; }

std::string Launcher::page_script() const { return link_click_script(); }

bool Launcher::handle(CommandCall call, CommandReply reply) {
  // Arguments of any other JSON type are treated as an empty object, so a required argument is
  // then reported as invalid in the usual way.
  if (!call.arguments.is_object()) call.arguments = nlohmann::json::object();
  if (call.command == kOpenLink) {
    open_link(std::move(call), std::move(reply));
  } else if (call.command == kOpenFile) {
    open_file(std::move(call), std::move(reply));
  } else if (call.command == kShowInFolder) {
    show_in_folder(std::move(call), std::move(reply));
  } else {
    // On this path `reply` has not been called, so false tells the caller that the command is
    // still unanswered.
    return false;
  }
  return true;
}

void Launcher::open_link(CommandCall call, CommandReply reply) {
  auto url = string_argument(call.arguments, kUrlArgument);
  if (!url) return reply(std::unexpected(invalid_argument(kUrlArgument, kExpectedString)));
  auto program = program_argument(call.arguments);
  // This tests for a malformed `with`, not for a missing one; with no program named, `*program` is
  // an empty optional and the call goes on.
  if (!program) return reply(std::unexpected(std::move(program.error())));
  // The scope is asked about the target and the program together, using the same strings that are
  // opened below. The check must stay ahead of the moves, which leave both values unusable, and
  // ahead of the background task, which does not check again.
  if (!open_scope_allows(call.scope, kUrlScopeKey, *url, *program)) {
    return reply(std::unexpected(refusal(kNotAllowedUrl, *url, *program)));
  }
  open_in_background(std::move(*url), std::move(*program), std::move(reply));
}

void Launcher::open_file(CommandCall call, CommandReply reply) {
  auto path = string_argument(call.arguments, kPathArgument);
  if (!path) return reply(std::unexpected(invalid_argument(kPathArgument, kExpectedString)));
  auto program = program_argument(call.arguments);
  if (!program) return reply(std::unexpected(std::move(program.error())));
  // Same order as in open_link, but judged under the path key of the scope, so a grant for URLs is
  // not consulted here.
  if (!open_scope_allows(call.scope, kPathScopeKey, *path, *program)) {
    return reply(std::unexpected(refusal(kNotAllowedPath, *path, *program)));
  }
  open_in_background(std::move(*path), std::move(*program), std::move(reply));
}

void Launcher::open_in_background(std::string target, std::optional<std::string> program,
                                  CommandReply reply) {
  // The worker captures this reference and owns its strings, and does not capture `this`. The task
  // therefore does not depend on the Launcher staying alive, but the platform must outlive it.
  auto& platform = platform_;
  platform::run_in_background(
      platform,
      [&platform, target = std::move(target), program = std::move(program)] {
        return shell_open(platform, target, program);
      },
      [reply = std::move(reply)](std::expected<void, platform::ShellError> opened) {
        // Only the message of a shell error reaches the page.
        if (!opened) return reply(std::unexpected(std::move(opened.error().message)));
        reply(nlohmann::json());
      });
}

void Launcher::show_in_folder(CommandCall call, CommandReply reply) {
  auto paths = string_array_argument(call.arguments, kPathsArgument);
  if (!paths) {
    return reply(std::unexpected(invalid_argument(kPathsArgument, kExpectedStringArray)));
  }
  auto& platform = platform_;
  // The worker calls the free function by its namespace, because inside this class the bare name
  // finds the member function.
  platform::run_in_background(
      platform,
      [&platform, paths = std::move(*paths)] { return vibrel::show_in_folder(platform, paths); },
      [reply = std::move(reply)](std::expected<void, std::string> shown) {
        if (!shown) return reply(std::unexpected(std::move(shown.error())));
        reply(nlohmann::json());
      });
}

}  // namespace vibrel
