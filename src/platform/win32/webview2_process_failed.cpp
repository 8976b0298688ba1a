#include "platform/win32/webview2_process_failed.h"

namespace vibrel::platform {

std::optional<ProcessEnd> webview2_process_end(
    COREWEBVIEW2_PROCESS_FAILED_KIND kind,
    std::optional<COREWEBVIEW2_PROCESS_FAILED_REASON> reason) {
  // A sub-frame's process, or a helper's, leaves the page itself standing.
  if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) return std::nullopt;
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
                                       EventRegistrations& registrations) {
  auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
      IID_ICoreWebView2ProcessFailedEventHandler,
      [&handlers](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        HRESULT got = args->get_ProcessFailedKind(&kind);
        if (FAILED(got)) return got;
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
          if (handlers.responsiveness_changed) {
            run_guarded("the responsiveness handler",
                        [&] { handlers.responsiveness_changed(false); });
          }
          return S_OK;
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
