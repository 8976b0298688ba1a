/*
 * Carries calls from a page's top document to the program and their answers back. The channel
 * script gives the page a postMessage function that returns a promise and posts the document's
 * token, a call id and the text. attach_webview2_bridge receives the post, checks its sender,
 * parses it and hands it to handlers.script_message with a reply object. That object queues its
 * answer as JSON on the user-interface thread, where the generation in the shared BridgeDocument
 * decides whether it is still sent. The token and id in the answer let the script find the promise
 * to settle.
 */
#include "platform/win32/webview2_bridge.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/win32/webview2_sender.h"

namespace vibrel::platform {
namespace {

// The message channel the bridge script posts to.
constexpr std::string_view kBridgeChannel = "vibrel";
// What the channel script posts when the user presses a key or a button.
constexpr std::string_view kUserActed = "!acted";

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
  // The user's own key presses and clicks in the page, which the host needs
  // to know before it lets anything reach the desktop; the engine tells it of
  // neither. Listened to first, on the window, where a page cannot stop them.
  var listenOn = EventTarget.prototype.addEventListener;
  var acted = function (event) {
    if (event.isTrusted) apply(post, webview, [@ACTED@]);
  };
  apply(listenOn, window, ['pointerdown', acted, true]);
  apply(listenOn, window, ['keydown', acted, true]);
  var pending = new MapType();
  var next = 0;
  // This document's token: the host names it in each answer, and an answer
  // meant for another document (one that asked before a navigation) is
  // ignored here even if the host's own check let it through.
  var words = new Uint32Array(4);
  crypto.getRandomValues(words);
  var token = '';
  for (var i = 0; i < 4; i += 1) token += ('0000000' + words[i].toString(16)).slice(-8);
  apply(listen, webview, ['message', function (event) {
    var answer;
    try {
      answer = parse(event.data);
    } catch (e) {
      return;
    }
    if (answer === null || typeof answer !== 'object' || typeof answer.id !== 'number') return;
    if (answer.doc !== token) return;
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
        apply(post, webview, [token + ':' + next + ':' + StringType(text)]);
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

// The delete can work because the channel script defines the property as configurable. Frames are
// skipped, as the channel script defines nothing there.
constexpr std::string_view kCleanupScript = R"JS((function () {
  if (window.top !== window) return;
  try { delete window.webkit; } catch (e) {}
})();
)JS";

// Longer than the channel script's own token: not a call of it.
constexpr std::size_t kMaxTokenLength = 64;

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

// The one-shot answer to one call, bound to the document that was current when the call arrived.
class WebView2ScriptReply final : public ScriptReply {
 public:
  WebView2ScriptReply(ComPtr<ICoreWebView2> view, std::shared_ptr<const BridgeDocument> document,
                      std::string token, unsigned long long id,
                      std::shared_ptr<UiThreadQueue> ui_thread)
      : view_(std::make_shared<ComPtr<ICoreWebView2>>(std::move(view))),
        document_(std::move(document)),
        generation_(document_->generation),
        token_(std::move(token)),
        id_(id),
        ui_thread_(std::move(ui_thread)) {}

  // Unanswered, the page's promise stays pending: nothing is posted.
  ~WebView2ScriptReply() override { release(); }

  // `json` must be JSON text: it travels as a string inside the answer, and the script parses it a
  // second time. Text that does not parse reaches the page as null.
  void resolve(std::string json) override {
    answer(webview2_bridge_answer(token_, id_, true, json));
  }
  // `text` is plain text and becomes the message of the Error the promise is rejected with.
  void reject(std::string text) override {
    answer(webview2_bridge_answer(token_, id_, false, text));
  }

 private:
  void answer(std::string text) {
    // Taking the view out makes the first answer the only one: a second resolve or reject finds
    // null and posts nothing, and the destructor then has nothing to release.
    auto view = std::exchange(view_, nullptr);
    if (!view) return;
    // The task holds copies and not `this`, since the reply may be destroyed before it runs. The
    // generation is compared at that later moment: a call made in generation 4 whose answer runs
    // in generation 5 sends nothing.
    ui_thread_->post(
        [view, document = document_, generation = generation_, text = std::move(text)] {
          // The document that asked is gone: its answer is not the next one's.
          if (document->generation != generation) return;
          (*view)->PostWebMessageAsString(to_wide(text).c_str());
        });
  }
  // The view is let go on the user-interface thread, where it lives.
  void release() {
    auto view = std::exchange(view_, nullptr);
    if (view) ui_thread_->post([view] {});
  }

  // Held through a shared_ptr so that copying it into a task leaves the COM reference count alone.
  // Null once answered.
  std::shared_ptr<ComPtr<ICoreWebView2>> view_;
  std::shared_ptr<const BridgeDocument> document_;
  // The generation at the time of the call, while document_ shows the current one. It is
  // initialised from document_ and so must stay declared after it.
  std::uint64_t generation_;
  std::string token_;
  unsigned long long id_;
  std::shared_ptr<UiThreadQueue> ui_thread_;
};

// "<token>:<id>:<text>", as the channel script posts a call.
struct Call {
  std::string token;
  unsigned long long id = 0;
  std::string body;
};

// Splits at the first two colons only, so the body may be empty or hold more of them: "ab12:3:x:y"
// gives token "ab12", id 3 and body "x:y".
std::optional<Call> parse_call(const std::string& text) {
  auto first = text.find(':');
  // The script's token is 4 words of 8 hexadecimal digits, 32 characters, well within the limit.
  if (first == std::string::npos || first == 0 || first > kMaxTokenLength) return std::nullopt;
  for (std::size_t i = 0; i < first; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  auto second = text.find(':', first + 1);
  if (second == std::string::npos || second == first + 1) return std::nullopt;
  Call call{text.substr(0, first), 0, text.substr(second + 1)};
  auto [end, error] = std::from_chars(text.data() + first + 1, text.data() + second, call.id);
  // Both checks are needed: a number too large for the id sets `error`, while "3x" parses as 3 and
  // only shows in `end` stopping short of the colon.
  if (error != std::errc() || end != text.data() + second) return std::nullopt;
  return call;
}

}  // namespace

std::string webview2_channel_script() {
  std::string script(kChannelScript);
  // json_string supplies the quotes, so the marker becomes a complete script literal. The 7 and 9
  // are the markers' lengths and must change with them; a marker that is not found makes replace
  // throw.
  script.replace(script.find("@ACTED@"), 7, json_string(kUserActed));
  script.replace(script.find("@CHANNEL@"), 9, json_string(kBridgeChannel));
  return script;
}

std::string webview2_channel_cleanup_script() { return std::string(kCleanupScript); }

// Token "ab", id 7, ok and the value [1] give {"doc":"ab","id":7,"ok":"[1]"}. The script takes the
// presence of "error" as a rejection, so exactly one of the two keys is written.
std::string webview2_bridge_answer(const std::string& token, unsigned long long id, bool ok,
                                   const std::string& value) {
  return "{\"doc\":" + json_string(token) + ",\"id\":" + std::to_string(id) +
         (ok ? ",\"ok\":" : ",\"error\":") + json_string(value) + "}";
}

// `handlers` is captured by reference and must outlive the registration; the other callbacks and
// shared pointers are moved into the handler. `user_acted` and `page_signal` may be empty.
HRESULT attach_webview2_bridge(ICoreWebView2* view, const WebViewHandlers& handlers,
                               std::shared_ptr<const BridgeDocument> document,
                               std::function<void()> user_acted,
                               std::function<bool(ICoreWebView2*, std::string_view)> page_signal,
                               std::shared_ptr<UiThreadQueue> ui_thread,
                               EventRegistrations& registrations) {
  auto received = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [&handlers, document = std::move(document), user_acted = std::move(user_acted),
       page_signal = std::move(page_signal), ui_thread = std::move(ui_thread)](
          ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
        LPWSTR raw = nullptr;
        // Not a string: not a call of the bridge script.
        if (FAILED(args->TryGetWebMessageAsString(&raw)) || !raw) return S_OK;
        std::string text = take_co_string(raw);
        // Judged as the document that sent it: one that is no longer the
        // view's page (it posted, then the top frame moved on) is not heard.
        LPWSTR sent_from = nullptr;
        if (FAILED(args->get_Source(&sent_from)) || !sent_from) return S_OK;
        std::string source = take_co_string(sent_from);
        // Checked before the text is looked at, so a key press reported by a page that is gone
        // does not count either.
        if (!webview2_sent_by_page(source, webview2_current_source(sender))) return S_OK;
        // This text holds no colon, so it cannot be mistaken for a call.
        if (text == kUserActed) {
          if (user_acted) run_guarded("the user-action handler", user_acted);
          return S_OK;
        }
        bool taken = false;
        if (page_signal) {
          run_guarded("a page signal", [&] { taken = page_signal(sender, text); });
        }
        // `page_signal` sees the text before the parser does, and true from it keeps the text from
        // becoming a call.
        if (taken || !handlers.script_message) return S_OK;
        auto call = parse_call(text);
        // Malformed text gets no answer, as there is no reliable id to address one to.
        if (!call) return S_OK;
        // Only the body is moved from, so the token and id read below are still intact.
        ScriptMessage message{std::move(call->body),
                              std::make_shared<WebView2ScriptReply>(sender, document, call->token,
                                                                    call->id, ui_thread),
                              source};
        run_guarded("a bridge message", [&] { handlers.script_message(std::move(message)); });
        return S_OK;
      });
  return registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_WebMessageReceived,
                                          &ICoreWebView2::remove_WebMessageReceived, received);
}

}  // namespace vibrel::platform
