// The page bridge in the real engine, composed as the program composes it: the
// application's page scripts in every page, each message judged by the real
// dispatcher against the empty grant tables. Pages on the service and on the
// local origin see the flag and the invoke function before their own scripts,
// every call they can make is refused with its exact text (only the channel
// fetch is answered), a call with a foreign key gets no answer at all, and a
// link click that asks for a new window is asked of the host in vain, while
// the click itself reaches the desktop once, as a plain click's would.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_control.h"
#include "access/capability.h"
#include "access/facility_manifests.h"
#include "click.h"
#include "config/asset_table.h"
#include "config/serve_local_request.h"
#include "config/window_origin.h"
#include "engine_test.h"
#include "load_watcher.h"
#include "main_loop.h"
#include "navigation/judge_navigation.h"
#include "navigation/launcher.h"
#include "navigation/navigation_policy.h"
#include "navigation/new_window_decision.h"
#include "navigation/own_documents.h"
#include "page_script.h"
#include "shell/application.h"
#include "shell/bridge_envelope.h"
#include "shell/command_dispatcher.h"
#include "shell_recorder.h"
#include "test_hosts.h"
#include "url/url.h"

namespace vibrel::e2e {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr char kWindowLabel[] = "main";
constexpr char kOpenLinkRefusal[] = "Command plugin:launcher|open_link not allowed by ACL";
// Both name the program's own origin, one by its custom scheme and one by http, and the first test
// expects the same answers on both.
constexpr char kLocalSchemePage[] = "vibrel://localhost/";
constexpr char kLocalHttpPage[] = "http://vibrel.localhost/";

// How long a promise must stay unsettled to count as never answered: an
// answered call settles within a few milliseconds.
constexpr int kPendingAfterMs = 1000;

// A page function that posts a body straight to the channel and gives what
// became of it: "resolved", the refusal text, or "pending".
const std::string kPostAndSettle =
    "((body) => Promise.race(["
    "  window.webkit.messageHandlers.vibrel.postMessage(body)"
    "    .then(() => 'resolved', (e) => JSON.parse(e.message)),"
    "  new Promise((r) => setTimeout(() => r('pending'), " +
    std::to_string(kPendingAfterMs) + "))]))";

// A text as a JavaScript string literal.
std::string js(std::string_view text) { return json(text).dump(); }

// The type is compared as well as the value, so a refusal that arrives as an Error object with the
// right message does not pass.
json refused(std::string_view text) {
  return {{"how", "rejected"}, {"type", "string"}, {"value", text}};
}
// A call that resolves with undefined is expected as resolved(nullptr), because the page helper
// turns undefined into null before it crosses as JSON.
json resolved(json value) { return {{"how", "resolved"}, {"value", std::move(value)}}; }

// Resolves an empty capability list against the real facility manifests, so the facilities are
// there but no capability grants anything. A failed resolution throws while the fixture is being
// built, with the resolver's own text, and so fails the test before a page is opened.
std::shared_ptr<const AccessControl> empty_grants() {
  auto tables = resolve_capabilities({}, facility_manifests());
  if (!tables) throw std::runtime_error(tables.error().description);
  return std::make_shared<const AccessControl>(std::move(*tables));
}

// Joins the two sides of the bridge: application_ renders the scripts that carry the invoke key,
// and dispatcher_ judges the messages by the same key. open_page() ties a new view's events to
// these members, invoke() calls through the bridge as a page would, and shell_, diagnostics_ and
// messages_ collect what the tests then check. The handlers capture `this`, so they must not run
// once the fixture is gone.
class BridgeTest : public EngineTest {
 protected:
  // The facility is registered before open_page() first asks for page_scripts(). A test may serve
  // other content under /dashboard, as long as it does so before it opens the page.
  BridgeTest() {
    application_.add_facility(launcher_);
    server().serve_html("/dashboard", "<!doctype html><title>dashboard</title>");
  }

  // Opens `url` with the application's page scripts and waits for it to load.
  WebKitWebView* open_page(const std::string& url) {
    // The message handler needs the view, but the view comes into being only after the config with
    // that handler is handed over. This slot closes the gap: it holds null until open_web_view()
    // has returned, and because it is shared, the handler's copy sees the pointer that is set
    // later.
    auto shown = std::make_shared<platform::WebView*>(nullptr);
    platform::WebViewConfig config;
    config.label = kWindowLabel;
    config.start_url = url;
    config.page_scripts = application_.page_scripts();
    config.handlers.script_message = [this, shown](platform::ScriptMessage message) {
      // Counted before the check below, so a message that arrives while the slot is still null is
      // counted though not dispatched.
      ++messages_;
      if (!*shown) return;
      // The caller is described from the view as it is when the message arrives, so the dispatcher
      // gets the current address and not the start URL.
      const platform::WebView& view = **shown;
      dispatcher_.dispatch(std::move(message),
                           Caller{kWindowLabel, view.label(), view.current_uri()});
    };
    // Navigations are judged by the program's own function with shell_ in the desktop's place,
    // which is how a plain link click can show up in shell_.opened().
    config.handlers.navigation_starting = [this](const platform::NavigationRequest& navigation) {
      return judge_navigation(shell_, navigation.uri);
    };
    config.handlers.new_window_requested = [this](const platform::NewWindowRequest& request) {
      return judge_new_window(
          request, [this](const url::Url& url) { return navigation_policy(shell_, url); }, gate_);
    };
    // Reports user input to the same gate that judge_new_window() is given above; without this
    // line the gate would hear of no click.
    config.handlers.user_acted = [this] { gate_.user_acted(); };
    config.page_script_documents = own_document_patterns();
    // The origin is worked out once and copied into the handler below, so a later navigation does
    // not change the origin that local requests are served against.
    auto start = url::parse(url);
    if (!start) throw std::runtime_error("bad start URL " + url);
    config.handlers.local_request = [this, origin = window_origin(*start)](
                                        platform::SchemeRequest request) {
      // The asset lookup goes to the background, and its result is handed to the second function,
      // which answers the request. Both hold copies of what they need from `request`, which ends
      // with this handler; assets_ is reached through `this`, and that table is const.
      platform::run_in_background(
          platform(),
          [this, origin, uri = request.uri] { return serve_local_request(assets_, uri, origin); },
          [responder = request.responder](LocalResponse response) {
            responder->respond(to_scheme_response(response));
          });
    };
    // The slot is filled as soon as the view exists, so the messages that follow find it. `config`
    // has been moved from and must not be read after this.
    platform::WebView& view = open_web_view(std::move(config));
    *shown = &view;
    WebKitWebView* web_view = webkit_view(view);
    LoadWatcher loads(web_view);
    // A finished load with a recorded failure counts as failed too, so no test goes on to examine
    // an error page. The first failure's text goes into the message when there is one.
    if (!loads.wait_for_finished() || !loads.failures().empty()) {
      throw std::runtime_error(
          "the page did not load: " + url +
          (loads.failures().empty() ? "" : ": " + loads.failures()[0].message));
    }
    return web_view;
  }

  std::string dashboard_url() { return server().url(kServiceHost, "/dashboard"); }

  // What the page's promise of `invoke(cmd, args)` settled with.
  json invoke(WebKitWebView* view, std::string_view cmd, std::string_view args = "{}") {
    auto got = evaluate_async(view,
                              "try {"
                              "  const value = await window.__VIBREL_BRIDGE__.invoke(" +
                                  js(cmd) + ", " + std::string(args) +
                                  ");"
                                  "  return {how: 'resolved', value: value ?? null};"
                                  "} catch (e) {"
                                  "  return {how: 'rejected', type: typeof e, value: e};"
                                  "}");
    // An evaluation error becomes a `how` that matches neither refused() nor resolved(), so the
    // comparison in the test fails and prints the reason.
    if (!got) return {{"how", "no answer: " + got.error()}};
    return *got;
  }

  // Members are built in the order they are declared, and here that order matters: launcher_ and
  // application_ take shell_, while dispatcher_ takes the key from application_, the launcher, and
  // a sink that writes to diagnostics_. With dispatcher_ above them it would use members that do
  // not exist yet.
  ShellRecorder shell_{platform()};
  HandOffGate gate_;
  std::shared_ptr<Launcher> launcher_ = std::make_shared<Launcher>(shell_);
  // Makes the run's invoke key and renders the page scripts with it.
  Application application_{shell_};
  std::vector<std::string> diagnostics_;
  int messages_ = 0;  // posted to the channel, whatever became of them
  CommandDispatcher dispatcher_{application_.invoke_key(),
                                empty_grants(),
                                {launcher_},
                                default_command_handler(),
                                [this](std::string_view line) { diagnostics_.emplace_back(line); }};
  const AssetTable assets_ = embedded_asset_table();
};

TEST_F(BridgeTest, EveryCallIsRefusedWithItsTextExceptTheChannelFetch) {
  struct Page {
    std::string url;
    bool local;
  };
  const Page pages[] = {{dashboard_url(), false}, {kLocalSchemePage, true}, {kLocalHttpPage, true}};

  const std::string acl = " not allowed by ACL";
  struct Call {
    const char* cmd;
    const char* args;
    json from_remote;
    json from_local;
  };
  // Two expected answers per call, though they differ for `version` alone: a remote page is
  // refused by the access check, whereas a local page gets past it and learns that there is no
  // such command.
  const Call calls[] = {
      {"plugin:launcher|open_link", "{url: 'https://other.test/'}", refused(kOpenLinkRefusal),
       refused(kOpenLinkRefusal)},
      // In the window facility's default set or not: no capability names the set.
      {"plugin:window|title", "{}", refused("Command plugin:window|title" + acl),
       refused("Command plugin:window|title" + acl)},
      {"plugin:window|set_title", "{title: 'x'}", refused("Command plugin:window|set_title" + acl),
       refused("Command plugin:window|set_title" + acl)},
      {"plugin:nosuch|thing", "{}", refused("Command plugin:nosuch|thing" + acl),
       refused("Command plugin:nosuch|thing" + acl)},
      {"version", "{}", refused("Command version" + acl), refused("Command version not found")},
      {"plugin:__channel__|fetch", "{}", resolved(nullptr), resolved(nullptr)},
  };

  // Each page gets a view of its own, while shell_, diagnostics_ and the dispatcher are shared, so
  // the two checks after the loop cover 3 pages with 6 calls, 18 in total.
  for (const Page& page : pages) {
    SCOPED_TRACE(page.url);
    WebKitWebView* view = open_page(page.url);
    for (const Call& call : calls) {
      SCOPED_TRACE(call.cmd);
      EXPECT_EQ(invoke(view, call.cmd, call.args), page.local ? call.from_local : call.from_remote);
    }
  }
  // The refused open_link calls must leave no trace at the desktop, and a call with the right key
  // must cause no report even when it is refused.
  EXPECT_TRUE(shell_.executed().empty());
  EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(BridgeTest, AForeignKeyGetsNoAnswerAndItsReportNamesNoKey) {
  WebKitWebView* view = open_page(dashboard_url());
  const std::string key = application_.invoke_key();
  // The slices below rest on this length: substr(0, 19) is the key short by one character, and the
  // reports are searched for its two halves of 10.
  ASSERT_EQ(key.size(), 20u);
  std::string last_changed = key;
  // Choosing between x and y guarantees a different character whatever the key ends in. A fixed x
  // would leave a key that ends in x unchanged, and so not foreign.
  last_changed.back() = last_changed.back() == 'x' ? 'y' : 'x';
  const std::vector<std::string> foreign = {last_changed, key.substr(0, 19), key + "x", ""};

  // Posted straight to the channel, as any script in any frame could; the
  // run's own key first, to show that an answer would be seen.
  std::string keys = "[" + js(key);
  for (const std::string& k : foreign) keys += ", " + js(k);
  // Promise.all keeps the order of this list, so the answers line up with the keys. The posts wait
  // side by side, so the four silent ones cost about one second together, not four.
  keys += "]";
  auto got = evaluate_async(view,
                            "const call = (key) => JSON.stringify({key, cmd: 'version', args: {}});"
                            "return await Promise.all(" +
                                keys + ".map((k) => " + kPostAndSettle + "(call(k))));");
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, json({"Command version not allowed by ACL", "pending", "pending", "pending",
                        "pending"}));

  // Counted on standard error, at most a line a second.
  ASSERT_FALSE(diagnostics_.empty());
  // Each half is searched for on its own, so a report that prints just part of the key is caught
  // too. The foreign key with the changed last character gives away the other 19, so it may not be
  // printed either.
  for (const std::string& line : diagnostics_) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find(key.substr(0, 10)), std::string::npos);
    EXPECT_EQ(line.find(key.substr(10)), std::string::npos);
    EXPECT_EQ(line.find(last_changed), std::string::npos);
  }
}

// Only the service's pages and the program's own get the bridge and the key:
// a document of any other origin that fills the window gets neither.
TEST_F(BridgeTest, OnlyTheServicesAndTheProgramsDocumentsGetTheBridge) {
  // typeof turns a missing property into the text "undefined", which can come back as JSON and be
  // compared; the bare value could not.
  const std::string bridge = "[typeof window.__VIBREL_BRIDGE__, typeof window.__VIBREL_ISAPP__]";
  EXPECT_EQ(evaluate(open_page(dashboard_url()), bridge), json({"object", "boolean"}));
  EXPECT_EQ(evaluate(open_page(std::string(kLocalSchemePage)), bridge),
            json({"object", "boolean"}));
  // The page scripts are in this view's config as well. What has to keep them out is
  // page_script_documents, as a data: document has an opaque origin and is none of the program's
  // own.
  EXPECT_EQ(evaluate(open_page("data:text/html,<title>Vibrel</title>"), bridge),
            json({"undefined", "undefined"}));
}

TEST_F(BridgeTest, TheFlagAndTheBridgeHoldAgainstThePage) {
  // Must be served before open_page(). The inline script is the first code of the page to run, so
  // what it records proves that the flag and invoke were in place earlier. The local page is not
  // served from here and has no such record, hence the check for the dashboard alone.
  server().serve_html("/dashboard",
                      "<!doctype html><title>dashboard</title><script>"
                      "window.seenByFirstScript = [window.__VIBREL_ISAPP__,"
                      "  typeof window.__VIBREL_BRIDGE__.invoke];"
                      "</script>");
  for (const std::string& url : {dashboard_url(), std::string(kLocalSchemePage)}) {
    SCOPED_TRACE(url);
    WebKitWebView* view = open_page(url);
    if (url == dashboard_url()) {
      EXPECT_EQ(evaluate(view, "window.seenByFirstScript"), json({true, "function"}));
    }

    // Every way a page might change or replace the flag and the bridge, then
    // the built-ins the bridge uses; invoke must still send the run's key.
    auto got = evaluate_async(view, R"(
      const attempts = [
        () => { window.__VIBREL_ISAPP__ = false; },
        () => { 'use strict'; window.__VIBREL_ISAPP__ = false; },
        () => { delete window.__VIBREL_ISAPP__; },
        () => Object.defineProperty(window, '__VIBREL_ISAPP__', {value: false}),
        () => Object.defineProperty(window, '__VIBREL_ISAPP__', {get: () => false}),
        () => Reflect.defineProperty(window, '__VIBREL_ISAPP__', {value: false}),
        () => { window.__VIBREL_BRIDGE__ = {invoke: async () => 'forged'}; },
        () => { delete window.__VIBREL_BRIDGE__; },
        () => { window.__VIBREL_BRIDGE__.invoke = async () => 'forged'; },
        () => Object.defineProperty(window.__VIBREL_BRIDGE__, 'invoke', {value: async () => 'forged'}),
      ];
      for (const attempt of attempts) { try { attempt(); } catch (e) {} }
      const flag = Object.getOwnPropertyDescriptor(window, '__VIBREL_ISAPP__');

      // Restored before the first await: the test's own harness needs them.
      const saved = {stringify: JSON.stringify, then: Promise.prototype.then};
      JSON.stringify = () => '{"key": "forged", "cmd": "version", "args": {}}';
      Promise.prototype.then = function () { return this; };
      let call;
      try {
        call = window.__VIBREL_BRIDGE__.invoke('plugin:window|title', {});
      } finally {
        JSON.stringify = saved.stringify;
        Promise.prototype.then = saved.then;
      }
      let answer;
      try {
        await call;
        answer = 'resolved';
      } catch (e) {
        answer = e;
      }
      return {flag: [window.__VIBREL_ISAPP__, flag.writable, flag.configurable], answer};)");
    // An attempt may throw or be ignored silently, depending on strict mode and on the operation,
    // so the script swallows the errors and the state it leaves behind is what counts.
    ASSERT_TRUE(got) << got.error();
    // The property is read back after the attempts: value true, not writable, not configurable. An
    // accessor put in its place would have no `writable` at all and fail here.
    EXPECT_EQ((*got)["flag"], json({true, false, false}));
    // A forged invoke would have resolved, and the replaced JSON.stringify would have sent
    // `version` under a foreign key, which gets no answer. A refusal that names
    // plugin:window|title therefore shows that the call went through neither of the page's
    // replacements.
    EXPECT_EQ((*got)["answer"], "Command plugin:window|title not allowed by ACL");
  }
  EXPECT_TRUE(diagnostics_.empty());
}

// Runs the loop until the page's `expression` is true.
bool wait_in_page(WebKitWebView* view, const std::string& expression) {
  // Taken from the steady clock, so a change of the system time cannot shorten or stretch the
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // The expression must give the boolean true: a truthy number or string does not count, and an
    // evaluation error counts as not yet, so the loop goes on until the deadline.
    if (evaluate(view, expression) == json(true)) return true;
    // Gives the page's events and the host's replies time to come through between two looks, in
    // place of evaluating without a pause.
    run_for(20ms);
  }
  return false;
}

// The script saves Reflect.apply and push before it sets a trap, since push itself is replaced
// later, and `inside` stops a hook that is set off by the recording from recording itself. The
// traps are undone in reverse order in the finally block, so the collected values are written out,
// and the harness carries on, with the original built-ins.
TEST_F(BridgeTest, TheInvokeKeyNeverReachesCodeThePageControls) {
  WebKitWebView* view = open_page(dashboard_url());
  const std::string key = application_.invoke_key();

  // Every hook the built-ins reach through prototypes: toJSON, conversion to
  // a primitive, accessors for the envelope's field names, and the methods a
  // script builds texts and calls with. Each records what it was given; the
  // page then looks for the key in all of it.
  auto got = evaluate_async(view, R"(
    const rapply = Reflect.apply, push = Array.prototype.push, seen = [];
    let inside = false;
    const note = (...values) => {
      if (inside) return;
      inside = true;
      try { for (const value of values) rapply(push, seen, [value]); } finally { inside = false; }
    };
    const restore = [];
    const trap = (target, name, descriptor) => {
      rapply(push, restore, [[target, name, Object.getOwnPropertyDescriptor(target, name)]]);
      Object.defineProperty(target, name, {configurable: true, ...descriptor});
    };
    const wrap = (target, name) => {
      const original = target[name];
      trap(target, name, {writable: true, value: function (...args) {
        note(this, ...args);
        return rapply(original, this, args);
      }});
    };
    const prototypes = [Object.prototype, String.prototype, Array.prototype, Number.prototype,
                        Boolean.prototype, Symbol.prototype, Function.prototype];
    const answers = [];
    try {
      for (const proto of prototypes) {
        trap(proto, 'toJSON', {writable: true, value: function (k) { note(this, k); return this; }});
        trap(proto, Symbol.toPrimitive, {writable: true, value: function (hint) {
          note(this, hint);
          return 'primitive';
        }});
      }
      for (const name of ['key', 'cmd', 'args', 'then']) {
        trap(Object.prototype, name, {get() { note(this, name); }, set(value) { note(this, value); }});
      }
      for (const name of ['concat', 'replace', 'slice', 'substring', 'split', 'toString', 'valueOf',
                          'padEnd', 'normalize', 'at', 'charAt']) {
        wrap(String.prototype, name);
      }
      for (const name of ['join', 'push', 'concat', 'map', 'slice', 'toString']) {
        wrap(Array.prototype, name);
      }
      for (const name of ['apply', 'call', 'bind', 'toString']) wrap(Function.prototype, name);
      wrap(Object.prototype, 'toString');
      wrap(Object.prototype, 'hasOwnProperty');

      const bridge = window.__VIBREL_BRIDGE__;
      for (const [cmd, args] of [['version', {nested: {list: [1, 'two', new String('three')]}}],
                                 ['plugin:window|title', undefined],
                                 ['plugin:window|title', 5]]) {
        try {
          await bridge.invoke(cmd, args);
          answers.push('resolved');
        } catch (e) {
          answers.push(e);
        }
      }
    } finally {
      for (const [target, name, descriptor] of restore.reverse()) {
        if (descriptor) Object.defineProperty(target, name, descriptor);
        else delete target[name];
      }
    }
    const shown = seen.map((value) => {
      try {
        return typeof value === 'function' ? String(value)
            : typeof value === 'symbol' ? value.description : JSON.stringify(value) ?? String(value);
      } catch (e) {
        return String(e);
      }
    });
    shown.push(String(window.__VIBREL_BRIDGE__.invoke));
    return {answers, seen: shown.join('\n')};)");
  ASSERT_TRUE(got) << got.error();
  const std::string seen = (*got)["seen"].get<std::string>();
  // On a leak the message shows up to 300 characters before the key and 400 in total: a key found
  // at 1000 prints 700 to 1099. The message is evaluated only when the expectation fails, so npos
  // does not reach substr().
  const std::size_t leaked = seen.find(key);
  EXPECT_EQ(leaked, std::string::npos) << seen.substr(leaked < 300 ? 0 : leaked - 300, 400);
  // The hooks did run on what the page passed in.
  EXPECT_NE(seen.find("\"nested\""), std::string::npos) << seen;
  // The second call passes undefined and is judged like one without arguments, whereas the third
  // passes the number 5 and is malformed before its command is considered.
  EXPECT_EQ((*got)["answers"],
            json({"Command version not allowed by ACL",
                  "Command plugin:window|title not allowed by ACL", kMalformedCallRefusal}));
  EXPECT_TRUE(diagnostics_.empty());
}

// These calls go through the bridge, which adds the run's key, so a fault is answered with a
// refusal. The next test posts faulty texts past the bridge, where the key decides between a
// refusal and silence.
TEST_F(BridgeTest, MalformedCallsWithTheKeyAreRefusedWithOneTextAndRefusalsArriveWhole) {
  WebKitWebView* view = open_page(dashboard_url());
  struct Case {
    const char* name;
    const char* cmd;  // JavaScript expressions
    const char* args;
    json answer;
  };
  // The faults are commands that are not primitive strings, arguments that cannot be written or
  // are not written as an object, and sizes over a limit: 2 MiB of padding, 300 levels of nesting.
  // A command is not converted, so {toString: () => 'version'} is refused as malformed and not as
  // `version`. A lone surrogate has no UTF-8 form. The expected text with the NUL needs its s
  // suffix, because a plain literal would be measured only up to the NUL.
  const Case cases[] = {
      {"number command", "5", "{}", refused(kMalformedCallRefusal)},
      {"null command", "null", "{}", refused(kMalformedCallRefusal)},
      {"object command", "{toString: () => 'version'}", "{}", refused(kMalformedCallRefusal)},
      {"String object command", "new String('version')", "{}", refused(kMalformedCallRefusal)},
      {"symbol command", "Symbol('version')", "{}", refused(kMalformedCallRefusal)},
      {"arguments written as a number", "'version'", "{toJSON: () => 5}",
       refused(kMalformedCallRefusal)},
      {"arguments written as nothing", "'version'", "{toJSON: () => undefined}",
       refused(kMalformedCallRefusal)},
      {"arguments that cannot be written", "'version'",
       "(() => { const a = {}; a.a = a; return a; })()", refused(kMalformedCallRefusal)},
      {"arguments over the size limit", "'version'", "{pad: 'x'.repeat(2 * 1024 * 1024)}",
       refused(kMalformedCallRefusal)},
      {"arguments over the nesting limit", "'version'",
       "(() => { let a = {}; for (let i = 0; i < 300; ++i) a = {a}; return a; })()",
       refused(kMalformedCallRefusal)},
      {"a lone surrogate in the command", "'plugin:\\uD800|x'", "{}",
       refused(kMalformedCallRefusal)},
      {"NUL in the command", "'plugin:launcher\\u0000|open_link'", "{}",
       refused("Command plugin:launcher\0|open_link not allowed by ACL"s)},
      {"text beyond ASCII", "'plugin:ñ|\\u{1F642}'", "{}",
       refused("Command plugin:ñ|\U0001F642 not allowed by ACL")},
      {"a well-formed call after all that", "'version'", "{}",
       refused("Command version not allowed by ACL")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's invoke() does not fit here, because it quotes the command: Symbol('version')
    // would be sent as that text and not as a symbol.
    auto got =
        evaluate_async(view, std::string("try {"
                                         "  const value = await window.__VIBREL_BRIDGE__.invoke(") +
                                 c.cmd + ", " + c.args +
                                 ");"
                                 "  return {how: 'resolved', value: value ?? null};"
                                 "} catch (e) {"
                                 "  return {how: 'rejected', type: typeof e, value: e};"
                                 "}");
    ASSERT_TRUE(got) << got.error();
    // The cases share one view, so the well-formed call at the end also shows that the faults
    // before it left the bridge working.
    EXPECT_EQ(*got, c.answer);
  }
  EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(BridgeTest, MalformedMessagesAreAnsweredOnlyWhenTheyCarryTheKey) {
  WebKitWebView* view = open_page(dashboard_url());
  const std::string key = application_.invoke_key();
  std::string foreign = key;
  foreign.back() = foreign.back() == 'x' ? 'y' : 'x';

  // Bodies posted straight to the channel, each once with the run's key and
  // once with another: the same fault answered with the same text, or silence.
  const std::string bodies[] = {
      R"(5,"args":{}})",
      R"("version","args":[]})",
      R"("version","args":5})",
      R"("version")",
      R"("version","args":{"pad":")" + std::string(2 * 1024 * 1024, 'x') + R"("}})",
      R"("version","args":)" + std::string(300, '[') + std::string(300, ']') + "}",
  };
  // Each body carries on the envelope begun in the loop, so with key K the first becomes
  // {"key":"K","cmd":5,"args":{}}. js() then quotes the whole text once more, so that the page
  // posts it as it stands and no JavaScript serialiser tidies it up.
  std::string posts = "[";
  for (const std::string& body : bodies) {
    for (const std::string& k : {key, foreign}) {
      posts += js(R"({"key":")" + k + R"(","cmd":)" + body) + ",";
    }
  }
  // This text holds no key to recognise, so it belongs with the unanswered ones. It also follows
  // the comma that the loop leaves after its last entry.
  posts += js("not JSON at all") + "]";
  auto got =
      evaluate_async(view, "return await Promise.all(" + posts + ".map(" + kPostAndSettle + "));");
  ASSERT_TRUE(got) << got.error();
  // Mirrors the nested loops above: for each body first the run's key, then the foreign one. The 6
  // bodies make 12 answers, and the text that is not JSON is the thirteenth.
  json expected = json::array();
  for (std::size_t i = 0; i < std::size(bodies); ++i) {
    expected.push_back(kMalformedCallRefusal);
    expected.push_back("pending");
  }
  expected.push_back("pending");
  EXPECT_EQ(*got, expected);
  for (const std::string& line : diagnostics_) EXPECT_EQ(line.find(key), std::string::npos);
}

TEST_F(BridgeTest, UnansweredCallsAreKeptOnlyUpToTheBoundAndTheOldestLeaveAsTheEngineShowsThem) {
  WebKitWebView* view = open_page(dashboard_url());
  const std::string key = application_.invoke_key();
  constexpr int kBeyond = 5;
  // Five more than the host keeps, so the first five posts are the ones pushed out, whatever value
  // the bound has.
  const int posts = static_cast<int>(platform::kMaxUnansweredReplies) + kBeyond;

  // The engine shows a call whose reply is released unanswered as resolved
  // with no value; a call still held stays pending.
  auto started =
      evaluate(view, "window.flood = []; for (let i = 0; i < " + std::to_string(posts) +
                         "; ++i) {"
                         "  const entry = {state: 'pending'};"
                         "  flood.push(entry);"
                         "  window.webkit.messageHandlers.vibrel.postMessage("
                         "      JSON.stringify({key: 'not the key', cmd: 'version', args: {}}))"
                         "    .then((v) => { entry.state = 'resolved ' + typeof v; },"
                         "          (e) => { entry.state = 'rejected ' + e.message; });"
                         "} true");
  ASSERT_EQ(started, json(true));
  // The page sent the posts without waiting for them, so the host's own count tells when they have
  // arrived; before that, a pending entry would say nothing about the bound.
  ASSERT_TRUE(run_until([&] { return messages_ >= posts; }));
  // A released reply reaches the page somewhat later than the post that pushed it out, so this is
  // waited for and not checked at once.
  ASSERT_TRUE(wait_in_page(
      view, "flood.slice(0, " + std::to_string(kBeyond) + ").every((e) => e.state !== 'pending')"));
  // Gives the remaining calls the same second that counts as unanswered in the other tests, so one
  // released or answered by mistake has time to show before the tally.
  run_for(std::chrono::milliseconds(kPendingAfterMs));
  // Counts the entries by age and state, under names such as "rest pending". The whole object is
  // compared, so a single entry in another state adds a name of its own and fails the test.
  auto states = evaluate(view,
                         "const counts = {};"
                         "flood.forEach((e, i) => {"
                         "  const k = (i < " +
                             std::to_string(kBeyond) +
                             " ? 'oldest ' : 'rest ') + e.state;"
                             "  counts[k] = (counts[k] || 0) + 1;"
                             "});"
                             "counts");
  EXPECT_EQ(states,
            json({{"oldest resolved undefined", kBeyond}, {"rest pending", posts - kBeyond}}));

  // The run's own calls are still answered, and standard error got far fewer
  // lines than messages, none with a key in it.
  EXPECT_EQ(invoke(view, "version"), refused("Command version not allowed by ACL"));
  // The flood and the wait after it last more than a second, so a few lines are to be expected;
  // ten leaves room for a slow run and is still far from one line per message.
  EXPECT_LT(diagnostics_.size(), 10u);
  for (const std::string& line : diagnostics_) EXPECT_EQ(line.find(key), std::string::npos);
}

// Two paths start from one click. The link-click script asks the host for open_link and is
// refused, which surfaces in the page as an unhandled rejection; the click itself goes on to the
// engine and reaches the desktop through the view's handlers. Both are counted, so a link that is
// opened twice, or not at all, fails the test.
TEST_F(BridgeTest, NewWindowLinkClicksAreAskedInVainAndReachTheDesktopOnce) {
  const std::string elsewhere = server().origin(kOtherHost);
  const std::string plain_http =
      "http://" + std::string(kOtherHost) + ":" + std::to_string(server().port()) + "/plain";

  struct Case {
    const char* name;
    const char* link;  // id of a link below
    GdkModifierType modifiers;
    bool base_blank;          // the document has <base target=_blank>
    bool asked;               // of the host, by the link-click script
    std::string handed_over;  // to the desktop
  };
  // `plain` has no target of its own, so it asks for a new window when a modifier key is held or
  // the base says _blank. The desktop is handed the same address either way, which is why the last
  // column does not depend on `asked`.
  const Case cases[] = {
      {"target _blank", "blank", GdkModifierType(0), false, true, elsewhere + "/blank"},
      {"Ctrl on an http link", "plain", GDK_CONTROL_MASK, false, true, plain_http},
      {"Shift on an http link", "plain", GDK_SHIFT_MASK, false, true, plain_http},
      {"no own target under a _blank base", "plain", GdkModifierType(0), true, true, plain_http},
      // The link's own target, even empty, wins over the base's: a plain click.
      {"empty own target under a _blank base", "emptied", GdkModifierType(0), true, false,
       elsewhere + "/emptied"},
  };

  for (const std::string& url : {dashboard_url(), std::string(kLocalSchemePage)}) {
    SCOPED_TRACE(url);
    WebKitWebView* view = open_page(url);
    auto ready = evaluate(view, R"(
      document.body.insertAdjacentHTML('beforeend', `
        <div style="position: fixed; top: 0; left: 0; background: #fff; font-size: 24px">
          <a id=blank target=_blank href=")" +
                                    elsewhere + R"(/blank">blank</a><br>
          <a id=plain href=")" + plain_http +
                                    R"(">plain</a><br>
          <a id=emptied target="" href=")" +
                                    elsewhere + R"(/emptied">emptied</a>
        </div>`);
      window.seen = {rejections: [], clicks: []};
      addEventListener('unhandledrejection', (e) => seen.rejections.push(e.reason));
      addEventListener('click', (e) => seen.clicks.push(e.defaultPrevented));
      true)");
    ASSERT_EQ(ready, json(true)) << (ready ? ready->dump() : ready.error());

    // Starts again with each page, as the list of rejections belongs to the document just opened.
    // Within a page it grows from case to case and ends at 4, for the 4 of 5 cases that ask.
    int asked = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Drops what the previous case handed over, so the wait and the comparison below see this
      // click alone.
      shell_.clear();
      // Brings the document to the state the case needs, whatever the last one left: a base is
      // added if there is none and removed if there is one. The closing `true` gives evaluate() a
      // plain value to return in place of a DOM node.
      auto based = evaluate(view, c.base_blank ? "document.querySelector('base') ||"
                                                 "  document.head.appendChild(Object.assign("
                                                 "    document.createElement('base'),"
                                                 "    {target: '_blank'})); true"
                                               : "document.querySelector('base')?.remove(); true");
      ASSERT_EQ(based, json(true));
      // Taken before the click, so that the wait below cannot be met by the entry of an earlier
      // case.
      const int clicks = evaluate(view, "seen.clicks.length")->get<int>();

      auto clicked = click_element(view, c.link, c.modifiers);
      ASSERT_TRUE(clicked) << clicked.error();
      ASSERT_TRUE(wait_in_page(view, "seen.clicks.length > " + std::to_string(clicks)));
      // false means that no handler had cancelled the click when the page's listener saw it, so
      // its default action is still to come.
      EXPECT_EQ(evaluate(view, "seen.clicks.at(-1)"), json(false)) << "default prevented";
      if (c.asked) {
        ++asked;
        // The rejection follows the click event once the host has answered, so it needs a wait of
        // its own. The list is cumulative, hence the comparison with `asked` and not with 1.
        ASSERT_TRUE(wait_in_page(view, "seen.rejections.length >= " + std::to_string(asked)));
        EXPECT_EQ(evaluate(view, "seen.rejections.at(-1)"), json(kOpenLinkRefusal));
      }
      ASSERT_TRUE(run_until([&] { return !shell_.executed().empty(); }));
      // The first hand-over ends the wait above. The extra half second leaves room for a second
      // one to be recorded, which the comparison with a list of one address would then reject.
      run_for(500ms);
      EXPECT_EQ(shell_.opened(), std::vector<std::string>{c.handed_over});
      // Matters most for the case that must not ask: after four rejections the count has to stay
      // at 4, even with the half second that has passed.
      EXPECT_EQ(evaluate(view, "seen.rejections.length"), json(asked));
      // Handing a link to the desktop must not also navigate the window, so the page stays where
      // it was and serves the next case.
      EXPECT_EQ(evaluate(view, "location.href"), json(url));
    }
  }
  // The links lead to the test server under its other host, so a hit would mean that the engine
  // had loaded a target itself and not just passed its address on.
  EXPECT_EQ(server().hits_for_host(kOtherHost), 0);
}

}  // namespace
}  // namespace vibrel::e2e
