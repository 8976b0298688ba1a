/*
 * Drives the dispatcher as a page would: a message goes in through dispatch() with its window, web
 * view and page address, and an answer, if there is one, comes back through a ScriptReply. A
 * message must first carry the key at its head, then be well formed, then be allowed by the
 * grants, and only then does it reach a facility or the application's handler. RecordingReply
 * writes what the page would see into an Answer, FakeFacility records the calls that got through,
 * and diagnostic lines collect in a vector.
 */
#include "shell/command_dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <stdexcept>

#include "access/capability.h"
#include "access/command_address.h"
#include "access/facility_manifests.h"
#include "shell/bridge_envelope.h"

namespace vibrel {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::string_view kKey = "HelloWorldHelloWorld";
constexpr std::string_view kDashboard = "https://myvibrel.com/dashboard";
constexpr std::string_view kLocalPage = "http://vibrel.localhost/index.html";
constexpr std::string_view kLocalSchemePage = "vibrel://localhost/index.html";

// What the page's promise saw.
struct Answer {
  enum class Kind { Pending, Resolved, Rejected } kind = Kind::Pending;
  std::string text;
  int count = 0;
};

void PrintTo(Answer::Kind kind, std::ostream* out) {
  // Indexed by the enum's value, so the names must stay in the order of Kind.
  constexpr const char* kNames[] = {"Pending", "Resolved", "Rejected"};
  *out << kNames[static_cast<int>(kind)];
}

class RecordingReply : public platform::ScriptReply {
 public:
  explicit RecordingReply(Answer& answer) : answer_(answer) {}
  void resolve(std::string json) override { record(Answer::Kind::Resolved, std::move(json)); }
  // Refusals travel as ASCII JSON string literals; recorded as the page reads them.
  void reject(std::string text) override {
    // Works whether char is signed or not: a byte from 0x80 up is either negative or above 0x7f.
    EXPECT_TRUE(std::ranges::all_of(text, [](char c) { return c > 0 && c < 0x7f; })) << text;
    record(Answer::Kind::Rejected, json::parse(text).get<std::string>());
  }

 private:
  void record(Answer::Kind kind, std::string text) {
    // Keeps the first answer and only counts later ones. The assignment replaces the whole struct,
    // so it has to set the count to 1 again; a second answer leaves the text alone and makes the
    // count 2.
    if (answer_.count++ == 0) answer_ = {kind, std::move(text), 1};
  }
  // Refers to a local variable of send() or of a test, so the reply must not be used after that
  // function returns.
  Answer& answer_;
};

// A facility that takes the commands it is told to and records each call.
class FakeFacility : public Facility {
 public:
  FakeFacility(std::string name, std::set<std::string> commands)
      : name_(std::move(name)), commands_(std::move(commands)) {}
  std::string_view name() const override { return name_; }
  bool handle(CommandCall call, CommandReply reply) override {
    // Recorded before the check, so a command that is turned down still shows that it arrived.
    calls.push_back(call);
    if (!commands_.contains(call.command)) return false;
    if (call.command == "throws") throw std::runtime_error("boom");
    if (call.command == "rejects") {
      reply(std::unexpected(std::string("Not allowed to open url x")));
      return true;
    }
    reply(json{{"ok", call.command}});
    // Answers twice on purpose: the dispatcher has to let only the first through, which the tests
    // see as a count of 1.
    reply(json("second answer"));
    return true;
  }
  std::vector<CommandCall> calls;

 private:
  std::string name_;
  std::set<std::string> commands_;
};

// A call as the page's bridge script writes it.
std::string body(std::string_view cmd, json args = json::object(), std::string_view key = kKey) {
  // Joined as text because the key must come first, while a json object would sort its fields by
  // name. The head ends just before the command's value, so a call of version continues with
  // "version","args":{}}.
  return envelope_head(key) + json(cmd).dump() + std::string(kEnvelopeArgsField) + args.dump() +
         "}";
}

// Holds the dispatcher and the two fakes behind it. A test either sets grants with use_tables()
// before its first send() or emplaces a dispatcher of its own.
class CommandDispatcherTest : public ::testing::Test {
 protected:
  void use_tables(GrantTables tables, AppCommandHandler app = default_command_handler()) {
    dispatcher_.emplace(std::string(kKey), std::make_shared<AccessControl>(std::move(tables)),
                        std::vector<std::shared_ptr<Facility>>{launcher_, window_}, std::move(app),
                        [this](std::string_view line) { lines.emplace_back(line); });
  }

  // Delivers one message and returns what was answered by the time dispatch() came back. The fakes
  // reply within the call, so a count of 0 means that the page got no answer.
  Answer send(std::string message, std::string_view page_url, std::string window = "main",
              std::string web_view = "main") {
    // Makes a dispatcher without grants only when there is none, so one dispatcher and its state
    // serve all the sends of a test.
    if (!dispatcher_) use_tables({});
    Answer answer;
    dispatcher_->dispatch({std::move(message), std::make_shared<RecordingReply>(answer)},
                          {std::move(window), std::move(web_view), std::string(page_url)});
    return answer;
  }

  std::shared_ptr<FakeFacility> launcher_ = std::make_shared<FakeFacility>(
      "launcher", std::set<std::string>{"open_link", "throws", "rejects"});
  std::shared_ptr<FakeFacility> window_ =
      std::make_shared<FakeFacility>("window", std::set<std::string>{"title"});
  std::vector<std::string> lines;  // outlives the dispatcher, which may write as it goes
  std::optional<CommandDispatcher> dispatcher_;
};

TEST_F(CommandDispatcherTest, WithoutGrantsEveryCallButTheChannelFetchIsRefused) {
  struct Case {
    std::string_view cmd;
    std::string_view page;
    Answer::Kind kind;
    std::string_view text;
  };
  // The texts show where a call stopped. A plugin command is refused by the grants even on a local
  // page, whereas an application command from a local page needs no grant here and fails only
  // because the default handler does not know it. The channel fetch is the one address that
  // resolves.
  const Case cases[] = {
      {"plugin:launcher|open_link", kDashboard, Answer::Kind::Rejected,
       "Command plugin:launcher|open_link not allowed by ACL"},
      {"plugin:launcher|open_link", kLocalPage, Answer::Kind::Rejected,
       "Command plugin:launcher|open_link not allowed by ACL"},
      {"plugin:launcher|open_link", kLocalSchemePage, Answer::Kind::Rejected,
       "Command plugin:launcher|open_link not allowed by ACL"},
      {"plugin:window|title", kDashboard, Answer::Kind::Rejected,
       "Command plugin:window|title not allowed by ACL"},
      {"plugin:window|title", kLocalPage, Answer::Kind::Rejected,
       "Command plugin:window|title not allowed by ACL"},
      {"plugin:window|set_title", kDashboard, Answer::Kind::Rejected,
       "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|set_title", kLocalPage, Answer::Kind::Rejected,
       "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:nowhere|x", kLocalPage, Answer::Kind::Rejected,
       "Command plugin:nowhere|x not allowed by ACL"},
      {"version", kLocalPage, Answer::Kind::Rejected, "Command version not found"},
      {"version", kLocalSchemePage, Answer::Kind::Rejected, "Command version not found"},
      {"version", kDashboard, Answer::Kind::Rejected, "Command version not allowed by ACL"},
      {"version", "https://vibrel.localhost/", Answer::Kind::Rejected,
       "Command version not allowed by ACL"},
      {"", kLocalPage, Answer::Kind::Rejected, "Command  not found"},
      {kChannelFetchAddress, kDashboard, Answer::Kind::Resolved, "null"},
      {kChannelFetchAddress, kLocalPage, Answer::Kind::Resolved, "null"},
      {"plugin:__channel__|other", kLocalPage, Answer::Kind::Rejected,
       "Command plugin:__channel__|other not allowed by ACL"},
  };
  for (const auto& c : cases) {
    const auto answer = send(body(c.cmd), c.page);
    EXPECT_EQ(answer.kind, c.kind) << c.cmd << " from " << c.page;
    EXPECT_EQ(answer.text, c.text) << c.cmd << " from " << c.page;
    EXPECT_EQ(answer.count, 1) << c.cmd << " from " << c.page;
  }
  // One dispatcher served all the cases, so these checks cover every row: no call reached a
  // facility and no refusal wrote a line.
  EXPECT_THAT(launcher_->calls, IsEmpty());
  EXPECT_THAT(window_->calls, IsEmpty());
  EXPECT_THAT(lines, IsEmpty());
}

TEST_F(CommandDispatcherTest, GrantedCallsReachTheFacilityWithTheirPermissionAndScope) {
  const Capability main_window{
      {"main"},
      {},
      true,
      {"https://myvibrel.com/*"},
      {"launcher:default", "core:window:allow-title", "core:window:allow-set-title"}};
  const Capability deny_remote_title{
      {"*"}, {}, false, {"https://myvibrel.com/settings*"}, {"core:window:deny-title"}};
  auto tables =
      resolve_capabilities(std::vector{main_window, deny_remote_title}, facility_manifests());
  ASSERT_TRUE(tables);
  // Grants a command of a plugin that no facility serves, so the call passes the grants and ends
  // with "plugin nowhere not found".
  tables->allowed["plugin:nowhere|x"] = {{ExecutionContext::Local, "", {"*"}, {}, {}}};
  use_tables(std::move(*tables));

  const auto link = send(body("plugin:launcher|open_link", {{"url", "https://a/"}}), kDashboard);
  EXPECT_EQ(link.kind, Answer::Kind::Resolved);
  EXPECT_EQ(link.text, R"({"ok":"open_link"})");
  EXPECT_EQ(link.count, 1) << "a second answer from the facility must not reach the page";
  ASSERT_EQ(launcher_->calls.size(), 1u);
  const auto& call = launcher_->calls[0];
  EXPECT_EQ(call.command, "open_link");
  EXPECT_EQ(call.arguments, (json{{"url", "https://a/"}}));
  // Only the grant that fits the calling page is handed on: the capability covers local pages too,
  // yet the list holds just the remote entry.
  ASSERT_EQ(call.permission.size(), 1u);
  EXPECT_EQ(call.permission[0].context, ExecutionContext::Remote);
  EXPECT_EQ(call.permission[0].url_pattern, "https://myvibrel.com/*");
  EXPECT_EQ(json(call.scope.allow), json::parse(R"([{"url":"mailto:*"},{"url":"tel:*"},
                                                     {"url":"http://*"},{"url":"https://*"}])"));
  EXPECT_THAT(call.scope.deny, IsEmpty());

  struct Case {
    std::string_view cmd;
    std::string_view page;
    std::string window;
    std::string_view rejection;  // empty: resolved
  };
  // set_title is granted, but the fake window facility takes only title and returns false, hence
  // "not found" with the bare command name. With rejects it is the other way round: the fake would
  // take it, but no grant covers it.
  const Case cases[] = {
      {"plugin:window|title", kLocalPage, "main", ""},
      {"plugin:window|title", kDashboard, "main", ""},
      {"plugin:window|title", "https://myvibrel.com/settings/x", "main",
       "Command plugin:window|title not allowed by ACL"},
      {"plugin:window|title", "https://elsewhere.com/", "main",
       "Command plugin:window|title not allowed by ACL"},
      {"plugin:window|title", kLocalPage, "second",
       "Command plugin:window|title not allowed by ACL"},
      {"plugin:window|set_title", kLocalPage, "main", "Command set_title not found"},
      {"plugin:launcher|rejects", kLocalPage, "main",
       "Command plugin:launcher|rejects not allowed by ACL"},
      {"plugin:nowhere|x", kLocalPage, "any", "plugin nowhere not found"},
  };
  for (const auto& c : cases) {
    const auto answer = send(body(c.cmd), c.page, c.window);
    EXPECT_EQ(answer.kind, c.rejection.empty() ? Answer::Kind::Resolved : Answer::Kind::Rejected)
        << c.cmd << " from " << c.page << " in " << c.window;
    if (!c.rejection.empty()) {
      EXPECT_EQ(answer.text, c.rejection) << c.cmd << " from " << c.page;
    }
  }
}

TEST_F(CommandDispatcherTest, FacilityFailuresReachThePageAsText) {
  // The grants are written straight into the tables, so both commands get past the access check
  // and the failure comes from the facility itself.
  GrantTables tables;
  for (auto address : {"plugin:launcher|throws", "plugin:launcher|rejects"}) {
    tables.allowed[address] = {{ExecutionContext::Local, "", {"main"}, {}, {}}};
  }
  use_tables(std::move(tables));
  const auto thrown = send(body("plugin:launcher|throws"), kLocalPage);
  EXPECT_EQ(thrown.kind, Answer::Kind::Rejected);
  // The exception's own text, "boom", stays out of the answer, while a rejection that the facility
  // words itself is passed on unchanged below.
  EXPECT_EQ(thrown.text, "Command throws failed");
  const auto rejected = send(body("plugin:launcher|rejects"), kLocalPage);
  EXPECT_EQ(rejected.kind, Answer::Kind::Rejected);
  EXPECT_EQ(rejected.text, "Not allowed to open url x");
}

TEST_F(CommandDispatcherTest, LocalApplicationCommandsGoToTheApplicationsHandler) {
  std::vector<CommandCall> calls;
  use_tables({}, [&calls](CommandCall call, CommandReply reply) {
    calls.push_back(call);
    if (call.command != "version") return false;
    reply(json("1.0.0"));
    return true;
  });
  const auto version = send(body("version", {{"a", 1}}), kLocalPage);
  EXPECT_EQ(version.kind, Answer::Kind::Resolved);
  EXPECT_EQ(version.text, R"("1.0.0")");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, "version");
  EXPECT_EQ(calls[0].arguments, (json{{"a", 1}}));
  EXPECT_EQ(send(body("name"), kLocalPage).text, "Command name not found");
  EXPECT_EQ(send(body("version"), kDashboard).text, "Command version not allowed by ACL");
  // The handler saw version and name. The dashboard's call was refused before it, or this would be
  // 3.
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(CommandDispatcherTest, MalformedCallsAreRefusedWithOneTextOnlyWhenTheyCarryTheKey) {
  const std::string head = envelope_head(kKey);
  // So deep that code recursing once per level could run out of stack.
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  // Each text follows the head, in the place of the command's value. The faults are a command that
  // is no string, arguments missing or not an object, an object left open or followed by more
  // text, a message over the size limit, and an escape for half a surrogate pair, which stands for
  // no character.
  const std::string cases[] = {
      "",
      "5,\"args\":{}}",
      "null,\"args\":{}}",
      "{},\"args\":{}}",
      "\"version\"}",
      "\"version\",\"args\":5}",
      "\"version\",\"args\":[]}",
      "\"version\",\"args\":{}",
      "\"version\",\"args\":{}}trailing",
      "\"version\",\"args\":" + nested + "}",
      "\"version\",\"args\":{\"pad\":\"" + std::string(kMaxBridgeMessageBytes, 'x') + "\"}}",
      "\"\\ud800\",\"args\":{}}",
  };
  for (const std::string& rest : cases) {
    SCOPED_TRACE(rest.substr(0, 80));
    const auto answer = send(head + rest, kLocalPage);
    EXPECT_EQ(answer.kind, Answer::Kind::Rejected);
    EXPECT_EQ(answer.text, kMalformedCallRefusal);
    EXPECT_EQ(answer.count, 1);
  }
  EXPECT_THAT(lines, IsEmpty()) << "a refusal is not logged";
  EXPECT_THAT(launcher_->calls, IsEmpty());
}

TEST_F(CommandDispatcherTest, MessagesWithoutTheKeyGetNoReplyAndACountWithoutEitherKey) {
  // The dispatcher reads this variable as its clock, so changing it moves time on without waiting.
  auto now = std::chrono::steady_clock::time_point{};
  dispatcher_.emplace(
      std::string(kKey), std::make_shared<AccessControl>(GrantTables{}),
      std::vector<std::shared_ptr<Facility>>{}, default_command_handler(),
      [this](std::string_view line) { lines.emplace_back(line); }, [&now] { return now; });
  // The first three ask for the channel fetch, which needs no grant, so only the key can stop
  // them. Their keys are wrong in the last letter, empty, and cut to half; the fourth is the right
  // key with one letter too many.
  const std::string messages[] = {
      body(kChannelFetchAddress, json::object(), "HelloWorldHelloWorle"),
      body(kChannelFetchAddress, json::object(), ""),
      body(kChannelFetchAddress, json::object(), "HelloWorld"),
      body("version", json::object(), std::string(kKey) + "x"),
      // The key elsewhere than at the head, as only a forger would write it.
      R"({"cmd":"version","args":{},"key":"HelloWorldHelloWorld"})",
      "",
      "not json",
      std::string(kMaxBridgeMessageBytes + 1, '['),
  };
  for (const std::string& message : messages) {
    SCOPED_TRACE(message.substr(0, 80));
    EXPECT_EQ(send(message, kLocalPage).count, 0);
  }
  // The first at once, the rest when a second has passed or the dispatcher goes.
  now += std::chrono::milliseconds(999);
  EXPECT_EQ(send("not json", kLocalPage).count, 0);
  now += std::chrono::milliseconds(1);
  EXPECT_EQ(send("not json", kLocalPage).count, 0);
  EXPECT_EQ(send("not json", kLocalPage).count, 0);
  dispatcher_.reset();
  // The first message is reported at once as 1. The other seven, the one at 999 ms and the one at
  // 1000 ms add up to 9, and the last is held back until reset() destroys the dispatcher.
  EXPECT_THAT(lines, ElementsAre(EndsWith(": 1"), EndsWith(": 9"), EndsWith(": 1")));
  for (const std::string& line : lines) {
    EXPECT_THAT(line, HasSubstr("invoke key"));
    // This text is part of the real key and of several wrong ones, so no line may repeat either.
    EXPECT_THAT(line, Not(HasSubstr("HelloWorld")));
  }
}

TEST_F(CommandDispatcherTest, NothingEscapesWhenTheDiagnosticSinkThrows) {
  dispatcher_.emplace(std::string(kKey), std::make_shared<AccessControl>(GrantTables{}),
                      std::vector<std::shared_ptr<Facility>>{}, default_command_handler(),
                      [](std::string_view) { throw std::runtime_error("stderr closed"); });
  Answer answer;
  // A first message without the key is reported at once, so the sink throws inside this very call,
  // and the exception must not reach the caller.
  EXPECT_NO_THROW(dispatcher_->dispatch({"junk", std::make_shared<RecordingReply>(answer)},
                                        {"main", "main", std::string(kLocalPage)}));
  EXPECT_EQ(answer.count, 0);
}

}  // namespace
}  // namespace vibrel
