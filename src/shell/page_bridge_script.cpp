#include "shell/page_bridge_script.h"

#include <nlohmann/json.hpp>

namespace vibrel {
namespace {

constexpr std::string_view kInvalidArguments = "invoke arguments must be an object";

// @NAME@ markers are replaced by JSON string literals.
constexpr std::string_view kTemplate = R"JS((function () {
  'use strict';
  var key = @KEY@;
  var apply = Reflect.apply;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var isArray = Array.isArray;
  var stringify = JSON.stringify;
  var PromiseType = Promise;
  var then = Promise.prototype.then;
  var channel = null;
  var post = null;
  try {
    channel = window.webkit.messageHandlers[@CHANNEL@];
    post = channel.postMessage;
  } catch (e) {}

  function send(text) {
    if (post === null) {
      channel = window.webkit.messageHandlers[@CHANNEL@];
      post = channel.postMessage;
    }
    return apply(post, channel, [text]);
  }

  function text_of(error) {
    return error !== null && typeof error === 'object' && typeof error.message === 'string'
        ? error.message : String(error);
  }

  function invoke(cmd, args) {
    return new PromiseType(function (resolve, reject) {
      if (args === undefined) args = {};
      if (args === null || typeof args !== 'object' || isArray(args)) {
        reject(@INVALID_ARGUMENTS@);
        return;
      }
      try {
        var answer = send(stringify({ key: key, cmd: cmd, args: args }));
        apply(then, answer, [resolve, function (error) { reject(text_of(error)); }]);
      } catch (error) {
        reject(text_of(error));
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

std::string js_string(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void replace_marker(std::string& script, std::string_view marker, const std::string& value) {
  for (auto at = script.find(marker); at != std::string::npos;
       at = script.find(marker, at + value.size())) {
    script.replace(at, marker.size(), value);
  }
}

}  // namespace

std::string page_bridge_script(std::string_view invoke_key) {
  std::string script(kTemplate);
  replace_marker(script, "@CHANNEL@", js_string(kBridgeChannelName));
  replace_marker(script, "@FLAG@", js_string(kAppFlagName));
  replace_marker(script, "@BRIDGE@", js_string(kBridgeObjectName));
  replace_marker(script, "@INVALID_ARGUMENTS@", js_string(kInvalidArguments));
  // Last, so that marker-like text inside the key is never replaced.
  replace_marker(script, "@KEY@", js_string(invoke_key));
  return script;
}

}  // namespace vibrel
