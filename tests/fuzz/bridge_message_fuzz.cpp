// Fuzz target for one bridge message from a page: the text goes through the
// key check, JSON, judging against grant tables and the facility, and comes
// back as an answer or a refusal. The first byte picks the caller (page
// address and window); the rest is the message as the page posted it.
//
// A message that begins with this run's envelope head gets exactly one
// answer, whatever else it holds; any other message gets none. A refusal is a
// JSON string literal in printable ASCII, an answer is JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_control.h"
#include "access/capability.h"
#include "access/facility_manifests.h"
#include "shell/bridge_envelope.h"
#include "shell/command_dispatcher.h"

namespace {

using nlohmann::json;
using namespace vibrel;

constexpr std::string_view kKey = "HelloWorldHelloWorld";

constexpr std::string_view kPages[] = {
    "https://myvibrel.com/dashboard",
    "https://myvibrel.com/settings/profile",
    "http://vibrel.localhost/index.html",
    "vibrel://localhost/index.html",
    "https://elsewhere.example/",
    "about:blank",
    "",
    "not a url",
};
constexpr std::string_view kWindows[] = {"main", "second"};

void require(bool condition) {
  if (!condition) std::abort();
}

struct Answers {
  int count = 0;
};

class CheckingReply final : public platform::ScriptReply {
 public:
  explicit CheckingReply(Answers& answers) : answers_(answers) {}
  void resolve(std::string text) override {
    ++answers_.count;
    require(json::accept(text));
  }
  void reject(std::string text) override {
    ++answers_.count;
    for (char c : text) require(c >= 0x20 && c < 0x7f);
    const json refusal = json::parse(text, nullptr, /*allow_exceptions=*/false);
    require(refusal.is_string());
  }

 private:
  Answers& answers_;
};

// Takes every command it is granted and answers in the ways facilities do:
// at once, twice, by refusing with text from the page, by throwing, or later.
class EchoFacility final : public Facility {
 public:
  explicit EchoFacility(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(CommandCall call, CommandReply reply) override {
    if (call.command == "missing") return false;
    if (call.command == "throws") throw std::runtime_error("boom");
    if (call.command == "later") {
      later.push_back(std::move(reply));
      return true;
    }
    if (call.command == "rejects") {
      reply(std::unexpected(call.arguments.dump(-1, ' ', false, json::error_handler_t::replace)));
      return true;
    }
    reply(json{{"command", call.command}, {"arguments", call.arguments}});
    reply(json("second answer"));
    return true;
  }
  std::vector<CommandReply> later;

 private:
  std::string name_;
};

std::shared_ptr<const AccessControl> access_control() {
  const Capability main_window{{"main"},
                               {},
                               true,
                               {"https://myvibrel.com/*"},
                               {"launcher:default", "core:window:allow-title"}};
  const Capability deny_settings{
      {"*"}, {}, false, {"https://myvibrel.com/settings*"}, {"core:window:deny-title"}};
  auto tables = resolve_capabilities(std::vector{main_window, deny_settings}, facility_manifests());
  require(tables.has_value());
  for (std::string_view command : {"throws", "later", "rejects", "missing"}) {
    tables->allowed["plugin:launcher|" + std::string(command)] = {
        {ExecutionContext::Local, "", {"*"}, {}, {}}};
  }
  return std::make_shared<const AccessControl>(std::move(*tables));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto access = access_control();
  static const std::string head = envelope_head(kKey);
  if (size == 0) return 0;
  const Caller caller{std::string(kWindows[(data[0] >> 3) % std::size(kWindows)]), "main",
                      std::string(kPages[data[0] % std::size(kPages)])};
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool keyed = body.starts_with(head);

  auto launcher = std::make_shared<EchoFacility>("launcher");
  auto window = std::make_shared<EchoFacility>("window");
  auto app_commands = [](CommandCall call, CommandReply reply) {
    if (call.command != "version") return false;
    reply(json("1.0.0"));
    return true;
  };
  Answers answers;
  {
    CommandDispatcher dispatcher(
        std::string(kKey), access, {launcher, window}, app_commands, [](std::string_view) {},
        [] { return std::chrono::steady_clock::time_point{}; });
    dispatcher.dispatch({std::move(body), std::make_shared<CheckingReply>(answers)}, caller);
  }
  for (auto& reply : launcher->later) reply(json(nullptr));
  require(answers.count == (keyed ? 1 : 0));
  return 0;
}
