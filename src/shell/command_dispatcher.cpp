#include "shell/command_dispatcher.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <optional>
#include <utility>

#include "access/command_address.h"
#include "access/page_origin.h"
#include "config/local_origin.h"
#include "shell/bridge_envelope.h"
#include "shell/invoke_key.h"

namespace vibrel {
namespace {

using nlohmann::json;

// Pages are judged local by the scheme the application serves them under.
static_assert(kAppScheme == kCustomScheme);

// Replies: "Command " + address + " not allowed by ACL", "Command " + name + " not found",
// "plugin " + facility + " not found", "Command " + name + " failed".
constexpr std::string_view kCommandPrefix = "Command ";
constexpr std::string_view kNotAllowedSuffix = " not allowed by ACL";
constexpr std::string_view kFacilityPrefix = "plugin ";
constexpr std::string_view kNotFoundSuffix = " not found";
constexpr std::string_view kFailedSuffix = " failed";

// NOTE: neither key is written out, so that the line cannot help anyone who
// reads standard error to forge calls.
constexpr std::string_view kDroppedUnkeyed =
    "vibrel: bridge messages dropped without this run's invoke key";
constexpr std::string_view kDispatchFailed = "vibrel: bridge dispatch failed: ";

std::string concat(std::string_view a, std::string_view b, std::string_view c) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size());
  text.append(a).append(b).append(c);
  return text;
}

// The bridge's own channel: its fetch passes every permission check. The host
// never parks channel data for pages, so a fetch finds nothing to hand over.
class ChannelFacility final : public Facility {
 public:
  std::string_view name() const override { return kChannelFacility; }
  bool handle(CommandCall call, CommandReply reply) override {
    if (call.command != kChannelFetchCommand) return false;
    reply(json(nullptr));
    return true;
  }
};

// Answers the page at most once, whichever of handler, dispatcher or error
// path gets there first; a facility may answer from another thread.
class ReplyOnce {
 public:
  explicit ReplyOnce(std::shared_ptr<platform::ScriptReply> reply) : reply_(std::move(reply)) {}

  bool answered() const { return answered_.load(); }

  void answer(std::expected<json, std::string> result) {
    if (answered_.exchange(true) || !reply_) return;
    try {
      if (result) {
        reply_->resolve(result->dump(-1, ' ', false, json::error_handler_t::replace));
      } else {
        reply_->reject(encode_refusal(result.error()));
      }
    } catch (...) {
      // The page's promise stays pending; nothing more can be done for it here.
    }
  }

 private:
  std::shared_ptr<platform::ScriptReply> reply_;
  std::atomic<bool> answered_{false};
};

CommandReply reply_through(const std::shared_ptr<ReplyOnce>& once) {
  return [once](std::expected<json, std::string> result) { once->answer(std::move(result)); };
}

struct BridgeCall {
  std::string cmd;
  json args;
};

// The call in a message whose head has been checked, or nothing when it is
// not one: not JSON, over the limits, or fields of the wrong kind.
std::optional<BridgeCall> read_call(const std::string& body) {
  if (body.size() > kMaxBridgeMessageBytes) return std::nullopt;
  bool too_deep = false;
  const json::parser_callback_t limit_depth = [&too_deep](int depth, json::parse_event_t event,
                                                          json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxBridgeMessageNesting) {
      too_deep = true;
      return false;
    }
    return true;
  };
  json message = json::parse(body, limit_depth, /*allow_exceptions=*/false);
  if (too_deep || !message.is_object()) return std::nullopt;
  const auto cmd = message.find("cmd");
  const auto args = message.find("args");
  if (cmd == message.end() || !cmd->is_string() || args == message.end() || !args->is_object()) {
    return std::nullopt;
  }
  return BridgeCall{cmd->get<std::string>(), std::move(*args)};
}

}  // namespace

AppCommandHandler default_command_handler() {
  return [](CommandCall, CommandReply) { return false; };
}

void write_to_standard_error(std::string_view line) { std::cerr << line << '\n' << std::flush; }

CommandDispatcher::CommandDispatcher(std::string invoke_key,
                                     std::shared_ptr<const AccessControl> access,
                                     std::vector<std::shared_ptr<Facility>> facilities,
                                     AppCommandHandler app_commands, DiagnosticSink diagnostics,
                                     SteadyClock clock)
    : envelope_head_(envelope_head(invoke_key)),
      access_(std::move(access)),
      facilities_(std::move(facilities)),
      app_commands_(std::move(app_commands)),
      diagnostics_(diagnostics),
      unkeyed_(std::string(kDroppedUnkeyed), std::move(diagnostics), std::move(clock)) {
  facilities_.insert(facilities_.begin(), std::make_shared<ChannelFacility>());
}

void CommandDispatcher::dispatch(platform::ScriptMessage message, const Caller& caller) noexcept {
  try {
    dispatch_checked(std::move(message), caller);
  } catch (const std::exception& error) {
    try {
      diagnostics_(concat(kDispatchFailed, error.what(), {}));
    } catch (...) {
    }
  } catch (...) {
  }
}

void CommandDispatcher::dispatch_checked(platform::ScriptMessage message, const Caller& caller) {
  // Only the run's own script knows the key, and it always writes the same
  // head; a message without it is not answered at all, whatever follows.
  const std::string_view head = std::string_view(message.body).substr(0, envelope_head_.size());
  if (!invoke_key_matches(envelope_head_, head)) {
    unkeyed_.note();
    return;
  }

  auto once = std::make_shared<ReplyOnce>(std::move(message.reply));
  auto call = read_call(message.body);
  if (!call) {
    once->answer(std::unexpected(std::string(kMalformedCallRefusal)));
    return;
  }
  const std::string& address = call->cmd;
  const PageOrigin origin = page_origin(caller.page_url);
  const bool check_applies =
      permission_check_applies(address, origin, access_->app_manifest_exists());
  auto permission = access_->judge_command(address, caller.window, caller.web_view, origin);
  if (check_applies && !permission) {
    once->answer(std::unexpected(concat(kCommandPrefix, address, kNotAllowedSuffix)));
    return;
  }
  std::vector<GrantEntry> entries = permission ? std::move(*permission) : std::vector<GrantEntry>{};

  // What the call is named by in a not-found or failure reply.
  std::string_view name = address;
  bool taken = false;
  try {
    if (const auto target = split_address(address)) {
      name = target->command;
      Facility* facility = find_facility(target->facility);
      if (!facility) {
        once->answer(std::unexpected(concat(kFacilityPrefix, target->facility, kNotFoundSuffix)));
        return;
      }
      CommandScope scope = access_->command_scope(target->facility, entries);
      taken = facility->handle({std::string(target->command), std::move(call->args),
                                std::move(entries), std::move(scope)},
                               reply_through(once));
    } else {
      taken = app_commands_({address, std::move(call->args), std::move(entries), {}},
                            reply_through(once));
    }
  } catch (...) {
    // A handler that fails before answering must not leave the page waiting.
    once->answer(std::unexpected(concat(kCommandPrefix, name, kFailedSuffix)));
    return;
  }
  if (!taken) once->answer(std::unexpected(concat(kCommandPrefix, name, kNotFoundSuffix)));
}

Facility* CommandDispatcher::find_facility(std::string_view name) const {
  for (const auto& facility : facilities_) {
    if (facility && facility->name() == name) return facility.get();
  }
  return nullptr;
}

}  // namespace vibrel
