/*
 * Sorts the engine's process failures by kind into reports for the view's handlers: the page's
 * process ended, or it stopped or resumed answering. The browser process's end goes to
 * browser_exited alone. The event handler, the probe script's completion and the clear hook share
 * one Hang, held by shared_ptr because a completion may come after the registrations are cleared.
 * The handlers are held by reference, so they must outlive the registrations.
 */
#include "platform/win32/webview2_process_failed.h"

namespace vibrel::platform {

std::optional<ProcessEnd> webview2_process_end(
    COREWEBVIEW2_PROCESS_FAILED_KIND kind,
    std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason) {
  // A sub-frame's process, or a helper's, leaves the page itself standing.
  if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) return std::nullopt;
  // An event without the second args interface, or whose reason cannot be read, counts as a crash,
  // so the window still hears of the end.
  if (!reason) return ProcessEnd::Crashed;
  switch (*reason) {
    case COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY:
      return ProcessEnd::OutOfMemory;
    case COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED:
    case COREWEBVIEW2_PROCESS_FAILED_REASON_NORMAL_EXIT:
      return ProcessEnd::Ended;
    default:
      return ProcessEnd::Crashed;
  }
}

HRESULT attach_webview2_process_failed(ICoreWebView2* view, const WebViewHandlers& handlers,
                                       std::function<void()> browser_exited,
                                       EventRegistrations& registrations) {
  // The engine says "unresponsive" again every few seconds while the page
  // hangs, and never says when it answers again. A script of nothing, run in
  // the page, says it: its completion comes once the page's process runs
  // again (or fails once it is gone), and a brief stall is not taken for a hang.
  struct Hang {
    bool unresponsive = false;
    bool probing = false;
    bool detached = false;
  };
  auto hang = std::make_shared<Hang>();
  // A probe still under way when the handler is removed then finds detached set and returns before
  // touching handlers, which may be gone.
  registrations.on_clear([hang] { hang->detached = true; });
  auto tell = [&handlers](bool responsive) {
    if (!handlers.responsiveness_changed) return;
    run_guarded("the responsiveness handler", [&] { handlers.responsiveness_changed(responsive); });
  };
  auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
      IID_ICoreWebView2ProcessFailedEventHandler,
      [&handlers, hang, tell, browser_exited = std::move(browser_exited)](
          ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        HRESULT got = args->get_ProcessFailedKind(&kind);
        if (FAILED(got)) return got;
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
          hang->unresponsive = false;
          if (browser_exited) browser_exited();
          return S_OK;
        }
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
          // Repeated events tell the handlers once: the first exchange gives false and tells, the
          // next gives true and stays quiet until the flag is reset.
          if (!std::exchange(hang->unresponsive, true)) tell(false);
          if (hang->probing) return S_OK;
          auto answered = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
              IID_ICoreWebView2ExecuteScriptCompletedHandler, [hang, tell](HRESULT, LPCWSTR) {
                hang->probing = false;
                if (hang->detached || !std::exchange(hang->unresponsive, false)) return S_OK;
                tell(true);
                return S_OK;
              });
          // If the script cannot be started, probing stays false, so the engine's next
          // unresponsive event tries again.
          hang->probing = SUCCEEDED(sender->ExecuteScript(L"0", answered.Get()));
          return S_OK;
        }
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
          // An ended process is not told as responsive again: a probe that completes after this
          // finds the flag false and says nothing.
          hang->unresponsive = false;
        }
        std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason;
        if (auto args2 = query<ICoreWebView2ProcessFailedEventArgs2>(
                args, IID_ICoreWebView2ProcessFailedEventArgs2)) {
          COREWEBVIEW2_PROCESS_FAILED_REASON value{};
          if (SUCCEEDED(args2->get_Reason(&value))) reason = value;
        }
        auto end = webview2_process_end(kind, reason);
        if (end && handlers.process_ended) {
          run_guarded("the page-process handler", [&] { handlers.process_ended(*end); });
        }
        return S_OK;
      });
  return registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_ProcessFailed,
                                          &ICoreWebView2::remove_ProcessFailed, failed);
}

}  // namespace vibrel::platform
