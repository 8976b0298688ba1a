/*
 * Runs the generated bridge script in Node and compares what it prints with one expected text. The
 * program joins three pieces in order: a fake page with a message channel, the script built around
 * kKey, and page code that probes the result. The channel has to exist first, and the probe has to
 * run last, because it checks that later changes by the page do not reach the bridge.
 */
#include "shell/page_bridge_script.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/bridge_envelope.h"

namespace vibrel {
namespace {

// A Z85 key with characters that matter inside a script literal.
constexpr std::string_view kKey = "a<b>c/d\\'\"{}[]@KEY@z";

// Stands in for the engine: a page global `window`, the script message
// channel (whose reply the test steers), then the bridge script, then page
// code that tries the bridge and prints one line per observation.
constexpr std::string_view kPageBefore = R"JS(
globalThis.window = globalThis;
const posted = [];
let answer = null;
window.webkit = { messageHandlers: { vibrel: { postMessage(text) {
  posted.push(text);
  return answer(text);
} } } };
)JS";

// JSON.stringify is copied first, so show keeps working after the probe replaces it. The three
// accepted calls fill posted[0] to posted[2], so the malformed ones must leave the length at 3.
// The final call gets a promise that never settles; awaiting it would end the program before
// anything is printed. It is read back from posted at once, so invoke has to post before it
// returns.
constexpr std::string_view kPageAfter = R"JS(
const out = [];
const stringify = JSON.stringify;
const show = (name, value) => out.push(name + '=' + stringify(value));
(async () => {
  show('flag', window.__VIBREL_ISAPP__);
  window.__VIBREL_ISAPP__ = false;
  delete window.__VIBREL_ISAPP__;
  show('flag after writes', window.__VIBREL_ISAPP__);
  try { Object.defineProperty(window, '__VIBREL_ISAPP__', { value: false }); } catch (e) {}
  show('flag after redefine', window.__VIBREL_ISAPP__);
  const bridge = window.__VIBREL_BRIDGE__;
  window.__VIBREL_BRIDGE__ = {};
  try { bridge.invoke = () => 'stolen'; } catch (e) {}
  show('bridge kept', window.__VIBREL_BRIDGE__ === bridge && typeof bridge.invoke === 'function');
  show('enumerable', Object.keys(window).filter((k) => k.startsWith('__VIBREL')));

  answer = () => Promise.resolve(42);
  show('resolved', await bridge.invoke('plugin:launcher|open_link', { url: 'https://x/' }));
  show('posted', JSON.parse(posted[0]));

  // Refusals arrive as JSON string literals, read back whole.
  answer = () => Promise.reject(new Error('"Command version\\u0000| not found"'));
  try { await bridge.invoke('version'); } catch (e) { show('rejected', e); }
  show('default args', JSON.parse(posted[1]).args);
  answer = () => Promise.reject(new Error('not a literal'));
  try { await bridge.invoke('version'); } catch (e) { show('rejected as is', e); }

  for (const [cmd, args] of [['version', 5], ['version', null], ['version', []],
                             [5, {}], [null, {}], [Symbol('version'), {}],
                             ['version', { toJSON: () => undefined }],
                             ['version', (() => { const a = {}; a.a = a; return a; })()]]) {
    try { await bridge.invoke(cmd, args); } catch (e) { show('not sent', e); }
  }
  show('posted after the malformed', posted.length);

  // Page code that replaces the channel or JSON afterwards sees no calls.
  const stolen = [];
  window.webkit = { messageHandlers: { vibrel: { postMessage(t) { stolen.push(t); } } } };
  JSON.stringify = () => { stolen.push('stringify'); return '{}'; };
  answer = () => new Promise(() => {});
  bridge.invoke('pending');
  show('stolen', stolen);
  show('posted last', JSON.parse(posted[posted.length - 1]).cmd);
})().then(() => console.log(out.join('\n')), (e) => console.log('error=' + e));
)JS";

// Returns standard output and standard error together, so a script error shows up in the failed
// comparison. If the pipe cannot be opened the result is empty, which fails the comparison too.
std::string run_node(const std::string& program) {
  // The process id keeps test processes that run at the same time from overwriting each other's
  // file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("vibrel_bridge_script_" + std::to_string(::getpid()) + ".js");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before node reads it.
  std::ofstream(path) << program;
  std::string output;
  if (FILE* pipe = ::popen(("node " + path.string() + " 2>&1").c_str(), "r")) {
    std::array<char, 4096> buffer;
    // A read of zero bytes ends the loop. The buffer has no terminating null, so exactly n bytes
    // are appended.
    while (auto n = std::fread(buffer.data(), 1, buffer.size(), pipe))
      output.append(buffer.data(), n);
    ::pclose(pipe);
  }
  std::filesystem::remove(path);
  return output;
}

TEST(PageBridgeScript, GivesPagesAReadOnlyFlagAndAnInvokeThatCarriesTheKey) {
  // A nonzero status, as when the shell cannot find node, skips the test instead of failing it.
  if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  const auto output =
      run_node(std::string(kPageBefore) + page_bridge_script(kKey) + std::string(kPageAfter));
  // The key as JSON writes it: its backslash and its double quote each gain a backslash, the rest
  // stays as it is.
  const std::string key_json = R"("a<b>c/d\\'\"{}[]@KEY@z")";
  // Expected once for each of the eight malformed calls. The probe prints the caught value through
  // JSON, so it must be a plain string; an Error object would print as {}.
  const std::string not_sent = "not sent=" + nlohmann::json(kMalformedCallRefusal).dump() + "\n";
  EXPECT_EQ(output,
            "flag=true\n"
            "flag after writes=true\n"
            "flag after redefine=true\n"
            "bridge kept=true\n"
            "enumerable=[]\n"
            "resolved=42\n"
            "posted={\"key\":" +
                key_json +
                ",\"cmd\":\"plugin:launcher|open_link\",\"args\":{\"url\":\"https://x/\"}}\n"
                "rejected=\"Command version\\u0000| not found\"\n"
                "default args={}\n"
                "rejected as is=\"not a literal\"\n" +
                not_sent + not_sent + not_sent + not_sent + not_sent + not_sent + not_sent +
                not_sent +
                "posted after the malformed=3\n"
                "stolen=[]\n"
                "posted last=\"pending\"\n");
}

}  // namespace
}  // namespace vibrel
