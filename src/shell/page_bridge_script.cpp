/*
 * Produces the script that gives a page its `invoke` function, by filling a fixed template with
 * string literals. The script first saves the built-ins and the channel's post function, so a page
 * that replaces them later does not change how calls are made. Each `invoke` then joins the head,
 * command and arguments into one text, posts it and settles a promise with the host's answer. The
 * dispatcher compares the head byte for byte, so both sides must take it from `envelope_head`.
 */
#include "shell/page_bridge_script.h"

#include <nlohmann/json.hpp>

#include "shell/bridge_envelope.h"

namespace vibrel {
namespace {

// The host's channel was missing when the page started: the engine gave this
// frame no bridge.
constexpr std::string_view kNoChannel = "invoke is not available: the host's channel is missing";

// @NAME@ markers are replaced by JSON string literals. The key is only ever
// part of `head`, outside every function a page can reach, so that neither
// code run by JSON.stringify nor a function's source text shows it.
constexpr std::string_view kTemplate = R"JS((function () {
  'use strict';
  var head = @HEAD@;
  var argsField = @ARGS_FIELD@;
  var malformed = @MALFORMED@;
  var apply = Reflect.apply;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var isArray = Array.isArray;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var PromiseType = Promise;
  var then = Promise.prototype.then;
  var channel = null;
  var post = null;
  try {
    channel = window.webkit.messageHandlers[@CHANNEL@];
    post = channel.postMessage;
  } catch (e) {}

  // The call as text, or null when it cannot be written. Only the command and
  // the arguments pass through JSON.stringify; the rest are literals.
  function envelope(cmd, args) {
    if (typeof cmd !== 'string') return null;
    if (args === undefined) args = {};
    if (args === null || typeof args !== 'object' || isArray(args)) return null;
    var argsText;
    try {
      argsText = stringify(args);
    } catch (e) {
      return null;
    }
    if (typeof argsText !== 'string') return null;
    return head + stringify(cmd) + argsField + argsText + '}';
  }

  // The engine rejects with an Error whose own message is the refusal written
  // as a JSON string literal.
  function refusal_of(error) {
    var text = error !== null && typeof error === 'object' ? error.message : error;
    if (typeof text !== 'string') return malformed;
    try {
      var decoded = parse(text);
      if (typeof decoded === 'string') return decoded;
    } catch (e) {}
    return text;
  }

  function invoke(cmd, args) {
    return new PromiseType(function (resolve, reject) {
      if (post === null) {
        reject(@NO_CHANNEL@);
        return;
      }
      var text = envelope(cmd, args);
      if (text === null) {
        reject(malformed);
        return;
      }
      try {
        var answer = apply(post, channel, [text]);
        apply(then, answer, [resolve, function (error) { reject(refusal_of(error)); }]);
      } catch (error) {
        reject(refusal_of(error));
      }
    });
  }

  try {
    defineProperty(window, @FLAG@, { value: true, writable: false, configurable: false, enumerable: false });
    defineProperty(window, @BRIDGE@, {
      value: freeze({ invoke: invoke }), writable: false, configurable: false, enumerable: false
    });
  } catch (e) {}
})();
)JS";

// Returns the literal with its quotes, which is why the template's markers stand unquoted. Forcing
// ASCII also writes U+2028 as an escape; older JavaScript engines reject it raw inside a string
// literal.
std::string js_string(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void replace_marker(std::string& script, std::string_view marker, const std::string& value) {
  // Searching resumes behind the inserted value, so a value that contains its own marker cannot
  // loop forever: a marker at 10 replaced by 6 characters continues at 16.
  for (auto at = script.find(marker); at != std::string::npos;
       at = script.find(marker, at + value.size())) {
    script.replace(at, marker.size(), value);
  }
}

}  // namespace

// Every marker in the template needs a replacement here. One left over is a syntax error that
// stops the whole script, and the page then has no bridge at all. The key must be the one given to
// the dispatcher, or calls go unanswered.
std::string page_bridge_script(std::string_view invoke_key) {
  std::string script(kTemplate);
  replace_marker(script, "@CHANNEL@", js_string(kBridgeChannelName));
  replace_marker(script, "@FLAG@", js_string(kAppFlagName));
  replace_marker(script, "@BRIDGE@", js_string(kBridgeObjectName));
  // With this field, `invoke("a")` posts {"key":<key>,"cmd":"a","args":{}}, since absent arguments
  // become an empty object.
  replace_marker(script, "@ARGS_FIELD@", js_string(kEnvelopeArgsField));
  // Shared with the dispatcher, so a malformed call is refused in the same words whether the
  // script or the host notices it.
  replace_marker(script, "@MALFORMED@", js_string(kMalformedCallRefusal));
  replace_marker(script, "@NO_CHANNEL@", js_string(kNoChannel));
  // Last, so that marker-like text inside the key is never replaced.
  replace_marker(script, "@HEAD@", js_string(envelope_head(invoke_key)));
  return script;
}

}  // namespace vibrel
