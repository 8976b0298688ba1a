#pragma once
// Downloads (DownloadStarting): the view's download handler decides on the
// address and the path the engine proposes. An allowed download goes to the
// path decided, or to the first free name beside it, reserved on disk (an
// empty file of ours) before the engine is told, so that no file made in
// between is ever overwritten; it is marked handled, so the engine shows no
// download interface of its own. A refused one is cancelled. Without the
// interface that carries the event (an old runtime) the engine's own handling
// stays.
//
// A page's download needs an action of the user in the page just before it
// (the engine says nothing of one: `user_acted_at` gives the time of the
// last), and one action starts one download by itself; a page that starts
// several at once is asked about once (DownloadGate), the engine's deferral
// held meanwhile. Another page (ContentLoading: a download's own navigation
// never gets that far) withdraws the question and cancels what it held.
//
// The end of a download placed so is told (the operation's StateChanged):
// saved, or failed with a reason in the user's words. One cancelled, by the
// page, the user or the program's end, is nobody's news.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_ui_thread.h"

namespace vibrel::platform {

// How long after the user's action a download counts as started by it.
inline constexpr std::chrono::seconds kDownloadActionLifetime{5};

// Puts the several-downloads question to the user, over `owner`, and calls
// `answer` once with the answer, later: never from within the call.
using SeveralDownloadsAsker =
    std::function<void(HWND owner, std::function<void(bool allow)> answer)>;

// A download placed by the view ended: saved at `path`, or (`failure`: why)
// not.
using DownloadEnded =
    std::function<void(const std::string& path, const std::optional<std::string>& failure)>;

class WebView2Downloads {
 public:
  // `owner` gives the window the question belongs to; `ask` puts it (empty:
  // a message box of the program's own).
  WebView2Downloads(
      std::function<HWND()> owner,
      std::function<std::optional<std::chrono::steady_clock::time_point>()> user_acted_at,
      SeveralDownloadsAsker ask, DownloadEnded ended, std::shared_ptr<UiThreadQueue> ui_thread);
  ~WebView2Downloads();
  WebView2Downloads(const WebView2Downloads&) = delete;
  WebView2Downloads& operator=(const WebView2Downloads&) = delete;

  HRESULT attach(ICoreWebView2* view, const WebViewHandlers& handlers,
                 EventRegistrations& registrations);
  // Cancels what waits for an answer (the view goes).
  void end();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vibrel::platform
