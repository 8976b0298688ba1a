#include "platform/win32/webview2_bridge.h"

#include <charconv>
#include <cstdio>

namespace vibrel::platform {
namespace {

// The message channel the bridge script posts to.
constexpr std::string_view kBridgeChannel = "vibrel";

// The built-ins it uses are captured before any page script runs. Answers
// that are not the channel's own (a page posting to itself) are ignored.
constexpr std::string_view kChannelScript = R"JS((function () {
  'use strict';
  if (window.top !== window) return;
  var webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  var post = webview.postMessage;
  var listen = webview.addEventListener;
  var apply = Reflect.apply;
  var parse = JSON.parse;
  var hasOwn = Object.prototype.hasOwnProperty;
  var PromiseType = Promise;
  var ErrorType = Error;
  var MapType = Map;
  var mapGet = Map.prototype.get;
  var mapSet = Map.prototype.set;
  var mapDelete = Map.prototype['delete'];
  var StringType = String;
  var pending = new MapType();
  var next = 0;
  apply(listen, webview, ['message', function (event) {
    var answer;
    try {
      answer = parse(event.data);
    } catch (e) {
      return;
    }
    if (answer === null || typeof answer !== 'object' || typeof answer.id !== 'number') return;
    var settle = apply(mapGet, pending, [answer.id]);
    if (!settle) return;
    apply(mapDelete, pending, [answer.id]);
    if (apply(hasOwn, answer, ['error'])) {
      settle.reject(new ErrorType(StringType(answer.error)));
      return;
    }
    var value = null;
    try {
      value = parse(answer.ok);
    } catch (e) {}
    settle.resolve(value);
  }]);
  var handler = {
    postMessage: function (text) {
      return new PromiseType(function (resolve, reject) {
        next += 1;
        apply(mapSet, pending, [next, { resolve: resolve, reject: reject }]);
        apply(post, webview, [next + ':' + StringType(text)]);
      });
    }
  };
  var handlers = {};
  handlers[@CHANNEL@] = handler;
  Object.defineProperty(window, 'webkit', {
    value: { messageHandlers: handlers }, writable: true, configurable: true, enumerable: false
  });
})();
)JS";

constexpr std::string_view kCleanupScript = R"JS((function () {
  if (window.top !== window) return;
  try { delete window.webkit; } catch (e) {}
})();
)JS";

// A JSON string literal; the bytes of `text` are taken as UTF-8.
std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

class WebView2ScriptReply final : public ScriptReply {
 public:
  WebView2ScriptReply(ComPtr<ICoreWebView2> view, unsigned long long id,
                      std::shared_ptr<UiThreadQueue> ui_thread)
      : view_(std::make_shared<ComPtr<ICoreWebView2>>(std::move(view))),
        id_(id),
        ui_thread_(std::move(ui_thread)) {}

  // Unanswered, the page's promise stays pending: nothing is posted.
  ~WebView2ScriptReply() override { release(); }

  void resolve(std::string json) override { answer(webview2_bridge_answer(id_, true, json)); }
  void reject(std::string text) override { answer(webview2_bridge_answer(id_, false, text)); }

 private:
  void answer(std::string text) {
    auto view = std::exchange(view_, nullptr);
    if (!view) return;
    ui_thread_->post(
        [view, text = std::move(text)] { (*view)->PostWebMessageAsString(to_wide(text).c_str()); });
  }
  // The view is let go on the user-interface thread, where it lives.
  void release() {
    auto view = std::exchange(view_, nullptr);
    if (view) ui_thread_->post([view] {});
  }

  std::shared_ptr<ComPtr<ICoreWebView2>> view_;
  unsigned long long id_;
  std::shared_ptr<UiThreadQueue> ui_thread_;
};

}  // namespace

std::string webview2_channel_script() {
  std::string script(kChannelScript);
  std::string channel = json_string(kBridgeChannel);
  auto at = script.find("@CHANNEL@");
  script.replace(at, 9, channel);
  return script;
}

std::string webview2_channel_cleanup_script() { return std::string(kCleanupScript); }

std::string webview2_top_frame_script(const std::string& source) {
  return "if (window.top === window) {\n" + source + "\n}\n";
}

std::string webview2_bridge_answer(unsigned long long id, bool ok, const std::string& value) {
  return "{\"id\":" + std::to_string(id) + (ok ? ",\"ok\":" : ",\"error\":") + json_string(value) +
         "}";
}

HRESULT attach_webview2_bridge(ICoreWebView2* view, const WebViewHandlers& handlers,
                               std::shared_ptr<UiThreadQueue> ui_thread,
                               EventRegistrations& registrations) {
  auto received = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [&handlers, ui_thread = std::move(ui_thread)](
          ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
        if (!handlers.script_message) return S_OK;
        LPWSTR raw = nullptr;
        // Not a string: not a call of the bridge script.
        if (FAILED(args->TryGetWebMessageAsString(&raw)) || !raw) return S_OK;
        std::string text = take_co_string(raw);
        auto colon = text.find(':');
        unsigned long long id = 0;
        if (colon == std::string::npos) return S_OK;
        auto [end, error] = std::from_chars(text.data(), text.data() + colon, id);
        if (error != std::errc() || end != text.data() + colon || colon == 0) return S_OK;
        ScriptMessage message{text.substr(colon + 1),
                              std::make_shared<WebView2ScriptReply>(sender, id, ui_thread)};
        run_guarded("a bridge message", [&] { handlers.script_message(std::move(message)); });
        return S_OK;
      });
  return registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_WebMessageReceived,
                                          &ICoreWebView2::remove_WebMessageReceived, received);
}

}  // namespace vibrel::platform
