#include "navigation/link_click_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "navigation/launcher.h"
#include "platform/scripted/scripted_platform.h"
#include "shell/page_bridge_script.h"

namespace vibrel {
namespace {

using nlohmann::json;

TEST(LinkClickScript, IsTheLaunchersPageScriptAndCallsThroughTheBridgeObject) {
  platform::ScriptedPlatform platform;
  EXPECT_EQ(Launcher(platform).page_script(), link_click_script());
  EXPECT_EQ(kBridgeInvokeExpression, "window." + std::string(kBridgeObjectName) + ".invoke");
}

// A stand-in page for Node: a window that keeps the click listener, a bridge
// object that records calls and refuses them as the permission layer does, and
// links, base elements and events reduced to what the script reads.
constexpr std::string_view kPagePrelude = R"js(
process.on('unhandledRejection', function () {});
var calls = [];
var listeners = [];
globalThis.window = {
  addEventListener: function (type, fn, capture) { listeners.push({ type: type, fn: fn, capture: !!capture }); },
  __VIBREL_BRIDGE__: {
    invoke: function (cmd, args) { calls.push({ cmd: cmd, args: args }); return Promise.reject('refused'); }
  }
};
)js";

constexpr std::string_view kRunner = R"js(
function click(c) {
  calls.length = 0;
  var doc = {
    querySelector: function (selector) {
      if (selector !== 'base[target]' || c.base === undefined) return null;
      return { getAttribute: function () { return c.base; } };
    }
  };
  var path = c.path.map(function (n) {
    var attrs = n.attrs || {};
    return {
      nodeName: n.name, href: n.href, ownerDocument: doc,
      hasAttribute: function (k) { return Object.prototype.hasOwnProperty.call(attrs, k); },
      getAttribute: function (k) { return Object.prototype.hasOwnProperty.call(attrs, k) ? attrs[k] : null; }
    };
  });
  var prevented = !!c.prevented;
  var event = {
    button: c.button || 0, ctrlKey: !!c.ctrl, shiftKey: !!c.shift, metaKey: !!c.meta, altKey: !!c.alt,
    get defaultPrevented() { return prevented; },
    composedPath: function () { return path; },
    preventDefault: function () { prevented = true; }
  };
  listeners.forEach(function (l) { if (l.type === 'click') l.fn(event); });
  return { prevented: prevented && !c.prevented, calls: calls.slice() };
}
console.log(JSON.stringify({
  listeners: listeners.map(function (l) { return { type: l.type, capture: l.capture }; }),
  results: cases.map(click)
}));
)js";

struct Case {
  const char* name;
  json click;
  const char* opened;  // the url handed to open_link, or nullptr for none
};

json link(const char* href, json attrs = json::object()) {
  return {{"name", "A"}, {"href", href}, {"attrs", std::move(attrs)}};
}

const json kSpan = {{"name", "SPAN"}};
const json kBody = {{"name", "BODY"}};
const json kBlank = {{"target", "_blank"}};

TEST(LinkClickScript, AsksAboutNewWindowClicksOnWebMailAndPhoneLinksAndLeavesThemToTheEngine) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  const Case cases[] = {
      {"target _blank",
       {{"path", {kSpan, link("https://example.com/a", kBlank), kBody}}},
       "https://example.com/a"},
      {"plain click stays with the engine", {{"path", {link("https://example.com/")}}}, nullptr},
      {"ctrl-click",
       {{"path", {link("https://example.com/")}}, {"ctrl", true}},
       "https://example.com/"},
      {"shift-click",
       {{"path", {link("http://example.com/")}}, {"shift", true}},
       "http://example.com/"},
      {"meta held", {{"path", {link("https://example.com/", kBlank)}}, {"meta", true}}, nullptr},
      {"alt held", {{"path", {link("https://example.com/", kBlank)}}, {"alt", true}}, nullptr},
      {"middle button", {{"path", {link("https://example.com/", kBlank)}}, {"button", 1}}, nullptr},
      {"already prevented by the page",
       {{"path", {link("https://example.com/", kBlank)}}, {"prevented", true}},
       nullptr},
      {"document base target",
       {{"path", {link("https://example.com/")}}, {"base", "_blank"}},
       "https://example.com/"},
      {"own empty target beats the base target",
       {{"path", {link("https://example.com/", {{"target", ""}})}}, {"base", "_blank"}},
       nullptr},
      {"own _self target beats the base target",
       {{"path", {link("https://example.com/", {{"target", "_self"}})}}, {"base", "_blank"}},
       nullptr},
      {"target compared exactly",
       {{"path", {link("https://example.com/", {{"target", "_BLANK"}})}}},
       nullptr},
      {"link inside a shadow root",
       {{"path",
         {kSpan,
          link("https://example.com/s", kBlank),
          {{"name", "#document-fragment"}},
          {{"name", "DIV"}},
          kBody}}},
       "https://example.com/s"},
      {"lower-case node name",
       {{"path", {{{"name", "a"}, {"href", "tel:+351210000000"}, {"attrs", kBlank}}}}},
       "tel:+351210000000"},
      {"mailto",
       {{"path", {link("mailto:someone@example.com", kBlank)}}},
       "mailto:someone@example.com"},
      {"url sent as the parsed text",
       {{"path", {link("HTTPS://Example.COM", kBlank)}}},
       "https://example.com/"},
      {"other schemes stay with the engine",
       {{"path", {link("ftp://example.com/", kBlank)}}},
       nullptr},
      {"file link", {{"path", {link("file:///etc/passwd", kBlank)}}}, nullptr},
      {"javascript link", {{"path", {link("javascript:void(0)", kBlank)}}}, nullptr},
      {"empty href", {{"path", {link("", kBlank)}}}, nullptr},
      {"href that is no URL", {{"path", {link("https://exa mple.com/", kBlank)}}}, nullptr},
      {"no link on the path", {{"path", {kSpan, kBody}}, {"ctrl", true}}, nullptr},
  };
  json clicks = json::array();
  for (const auto& c : cases) clicks.push_back(c.click);

  const auto dir =
      std::filesystem::temp_directory_path() / ("vibrel-link-click-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream page(dir / "page.js");
    page << kPagePrelude << link_click_script() << "\nvar cases = " << clicks.dump() << ";\n"
         << kRunner;
  }
  const auto command =
      "node " + (dir / "page.js").string() + " > " + (dir / "out.json").string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::stringstream output;
  output << std::ifstream(dir / "out.json").rdbuf();
  std::filesystem::remove_all(dir);
  ASSERT_EQ(status, 0) << output.str();
  const auto run = json::parse(output.str());

  EXPECT_EQ(run["listeners"], json::parse(R"([{"type": "click", "capture": false}])"));
  ASSERT_EQ(run["results"].size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto& result = run["results"][i];
    EXPECT_FALSE(result["prevented"]) << "the click is the engine's";
    if (cases[i].opened) {
      EXPECT_EQ(result["calls"], json::array({{{"cmd", "plugin:launcher|open_link"},
                                               {"args", {{"url", cases[i].opened}}}}}));
    } else {
      EXPECT_EQ(result["calls"], json::array());
    }
  }
}

}  // namespace
}  // namespace vibrel
