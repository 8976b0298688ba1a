// The page bridge in the real engine, composed as the program composes it: the
// application's page scripts in every page, each message judged by the real
// dispatcher against the empty grant tables. Pages on the service and on the
// local origin see the flag and the invoke function before their own scripts,
// every call they can make is refused with its exact text (only the channel
// fetch is answered), a call with a foreign key gets no answer at all, and a
// link click that asks for a new window ends refused inside the page with
// nothing opened.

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
#include "page_script.h"
#include "shell/application.h"
#include "shell/command_dispatcher.h"
#include "shell_recorder.h"
#include "test_hosts.h"
#include "url/url.h"

namespace vibrel::e2e {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr char kWindowLabel[] = "main";
constexpr char kOpenLinkRefusal[] = "Command plugin:launcher|open_link not allowed by ACL";
constexpr char kLocalSchemePage[] = "vibrel://localhost/";
constexpr char kLocalHttpPage[] = "http://vibrel.localhost/";

// How long a promise must stay unsettled to count as never answered: an
// answered call settles within a few milliseconds.
constexpr int kPendingAfterMs = 1000;

// A text as a JavaScript string literal.
std::string js(std::string_view text) { return json(text).dump(); }

json refused(std::string_view text) {
  return {{"how", "rejected"}, {"type", "string"}, {"value", text}};
}
json resolved(json value) { return {{"how", "resolved"}, {"value", std::move(value)}}; }

std::shared_ptr<const AccessControl> empty_grants() {
  auto tables = resolve_capabilities({}, facility_manifests());
  if (!tables) throw std::runtime_error(tables.error().description);
  return std::make_shared<const AccessControl>(std::move(*tables));
}

class BridgeTest : public EngineTest {
 protected:
  BridgeTest() {
    application_.add_facility(launcher_);
    server().serve_html("/dashboard", "<!doctype html><title>dashboard</title>");
  }

  // Opens `url` with the application's page scripts and waits for it to load.
  WebKitWebView* open_page(const std::string& url) {
    auto shown = std::make_shared<platform::WebView*>(nullptr);
    platform::WebViewConfig config;
    config.label = kWindowLabel;
    config.start_url = url;
    config.page_scripts = application_.page_scripts();
    config.handlers.script_message = [this, shown](platform::ScriptMessage message) {
      if (!*shown) return;
      const platform::WebView& view = **shown;
      dispatcher_.dispatch(std::move(message),
                           Caller{kWindowLabel, view.label(), view.current_uri()});
    };
    config.handlers.navigation_starting = [this](const platform::NavigationRequest& navigation) {
      return judge_navigation(shell_, navigation.uri);
    };
    auto start = url::parse(url);
    if (!start) throw std::runtime_error("bad start URL " + url);
    config.handlers.local_request = [this, origin = window_origin(*start)](
                                        platform::SchemeRequest request) {
      platform::run_in_background(
          platform(),
          [this, origin, uri = request.uri] { return serve_local_request(assets_, uri, origin); },
          [responder = request.responder](LocalResponse response) {
            responder->respond(to_scheme_response(response));
          });
    };
    platform::WebView& view = open_web_view(std::move(config));
    *shown = &view;
    WebKitWebView* web_view = webkit_view(view);
    LoadWatcher loads(web_view);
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
    if (!got) return {{"how", "no answer: " + got.error()}};
    return *got;
  }

  ShellRecorder shell_{platform()};
  std::shared_ptr<Launcher> launcher_ = std::make_shared<Launcher>(shell_);
  // Makes the run's invoke key and renders the page scripts with it.
  Application application_{shell_};
  std::vector<std::string> diagnostics_;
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

  for (const Page& page : pages) {
    SCOPED_TRACE(page.url);
    WebKitWebView* view = open_page(page.url);
    for (const Call& call : calls) {
      SCOPED_TRACE(call.cmd);
      EXPECT_EQ(invoke(view, call.cmd, call.args), page.local ? call.from_local : call.from_remote);
    }
  }
  EXPECT_TRUE(shell_.executed().empty());
  EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(BridgeTest, AForeignKeyGetsNoAnswerAndItsReportNamesNoKey) {
  WebKitWebView* view = open_page(dashboard_url());
  const std::string key = application_.invoke_key();
  ASSERT_EQ(key.size(), 20u);
  std::string last_changed = key;
  last_changed.back() = last_changed.back() == 'x' ? 'y' : 'x';
  const std::vector<std::string> foreign = {last_changed, key.substr(0, 19), key + "x", ""};

  // Posted straight to the channel, as any script in any frame could; the
  // run's own key first, to show that an answer would be seen.
  std::string keys = "[" + js(key);
  for (const std::string& k : foreign) keys += ", " + js(k);
  keys += "]";
  auto got = evaluate_async(view,
                            "const post = (key) => window.webkit.messageHandlers.vibrel"
                            "    .postMessage(JSON.stringify({key, cmd: 'version', args: {}}));"
                            "const settle = (p) => Promise.race(["
                            "  p.then(() => 'resolved', (e) => e.message),"
                            "  new Promise((r) => setTimeout(() => r('pending'), " +
                                std::to_string(kPendingAfterMs) +
                                "))]);"
                                "return await Promise.all(" +
                                keys + ".map((k) => settle(post(k))));");
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, json({"Command version not allowed by ACL", "pending", "pending", "pending",
                        "pending"}));

  ASSERT_EQ(diagnostics_.size(), foreign.size());
  for (const std::string& line : diagnostics_) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find(key.substr(0, 10)), std::string::npos);
    EXPECT_EQ(line.find(key.substr(10)), std::string::npos);
    EXPECT_EQ(line.find(last_changed), std::string::npos);
  }
}

TEST_F(BridgeTest, TheFlagAndTheBridgeHoldAgainstThePage) {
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
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ((*got)["flag"], json({true, false, false}));
    EXPECT_EQ((*got)["answer"], "Command plugin:window|title not allowed by ACL");
  }
  EXPECT_TRUE(diagnostics_.empty());
}

// Runs the loop until the page's `expression` is true.
bool wait_in_page(WebKitWebView* view, const std::string& expression) {
  const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (evaluate(view, expression) == json(true)) return true;
    run_for(20ms);
  }
  return false;
}

TEST_F(BridgeTest, NewWindowLinkClicksEndRefusedInThePageAndOpenNothing) {
  const std::string elsewhere = server().origin(kOtherHost);
  const std::string plain_http =
      "http://" + std::string(kOtherHost) + ":" + std::to_string(server().port()) + "/plain";

  struct Case {
    const char* name;
    const char* link;  // id of a link below
    GdkModifierType modifiers;
    bool base_blank;  // the document has <base target=_blank>
    bool taken;       // by the link-click script
  };
  const Case cases[] = {
      {"target _blank", "blank", GdkModifierType(0), false, true},
      {"Ctrl on an http link", "plain", GDK_CONTROL_MASK, false, true},
      {"Shift on an http link", "plain", GDK_SHIFT_MASK, false, true},
      {"no own target under a _blank base", "plain", GdkModifierType(0), true, true},
      // The link's own target, even empty, wins over the base's.
      {"empty own target under a _blank base", "emptied", GdkModifierType(0), true, false},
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

    int taken = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::size_t opened_before = shell_.executed().size();
      auto based = evaluate(view, c.base_blank ? "document.querySelector('base') ||"
                                                 "  document.head.appendChild(Object.assign("
                                                 "    document.createElement('base'),"
                                                 "    {target: '_blank'})); true"
                                               : "document.querySelector('base')?.remove(); true");
      ASSERT_EQ(based, json(true));
      const int clicks = evaluate(view, "seen.clicks.length")->get<int>();

      auto clicked = click_element(view, c.link, c.modifiers);
      ASSERT_TRUE(clicked) << clicked.error();
      ASSERT_TRUE(wait_in_page(view, "seen.clicks.length > " + std::to_string(clicks)));
      EXPECT_EQ(evaluate(view, "seen.clicks.at(-1)"), json(c.taken)) << "default prevented";
      if (c.taken) {
        ++taken;
        ASSERT_TRUE(wait_in_page(view, "seen.rejections.length >= " + std::to_string(taken)));
        EXPECT_EQ(evaluate(view, "seen.rejections.at(-1)"), json(kOpenLinkRefusal));
        run_for(300ms);
        EXPECT_EQ(shell_.executed().size(), opened_before);
      } else {
        // Left to the engine, which opens no new window for it.
        run_for(500ms);
      }
      EXPECT_EQ(evaluate(view, "seen.rejections.length"), json(taken));
      EXPECT_EQ(evaluate(view, "location.href"), json(url));
    }
  }
  EXPECT_EQ(server().hits_for_host(kOtherHost), 0);
}

}  // namespace
}  // namespace vibrel::e2e
