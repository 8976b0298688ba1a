#pragma once
// The page-host bridge channel on WebView2. The bridge script a page is given
// posts its calls to the host's message channel and waits for a promise of
// the answer; WebView2 has a plain message pipe instead (postMessage in the
// page, WebMessageReceived in the host, PostWebMessageAsString back). The
// channel script, run before the page's own scripts, gives the bridge script
// the channel it expects over that pipe: each call travels as
// "<token>:<id>:<text>", where the token is the sending document's own random
// one, each answer as {"doc":<token>,"id":<id>,"ok":<JSON text>} or
// {"doc":<token>,"id":<id>,"error":<text>}, and a call the host never answers
// stays pending. A call is heard only from the view's current page (the
// message's Source), and its answer goes only to that same document: once
// the top frame has moved on, the host drops it, and a document ignores
// answers that name another's token. The channel is taken away
// again once the page scripts have run, so pages never see it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_ui_thread.h"

namespace vibrel::platform {

// Run first and last around the view's page scripts (webview2_page_scripts.h).
std::string webview2_channel_script();
std::string webview2_channel_cleanup_script();

// Which top-frame document the view shows: the view moves it on with every
// top-frame navigation that goes ahead. Touched on the user-interface thread only.
struct BridgeDocument {
  std::uint64_t generation = 0;
};

// `user_acted` hears of the user's actions in the page; `page_signal` is
// offered the page's other messages first, and takes those that are its own
// (true), which then go no further.
HRESULT attach_webview2_bridge(ICoreWebView2* view, const WebViewHandlers& handlers,
                               std::shared_ptr<const BridgeDocument> document,
                               std::function<void()> user_acted,
                               std::function<bool(ICoreWebView2*, std::string_view)> page_signal,
                               std::shared_ptr<UiThreadQueue> ui_thread,
                               EventRegistrations& registrations);

// The answer the channel script reads, as posted to the page.
std::string webview2_bridge_answer(const std::string& token, unsigned long long id, bool ok,
                                   const std::string& value);

}  // namespace vibrel::platform
