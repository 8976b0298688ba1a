#include "platform/win32/webview2_downloads.h"

#include <algorithm>
#include <string>

#include "platform/download_gate.h"
#include "platform/free_download_path.h"

namespace vibrel::platform {
namespace {

// What the file system holds at `path` (UTF-8, forward slashes).
NameState probe(const std::string& path) {
  std::wstring wide = to_wide(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return NameState::Taken;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NameState::Free
                                                                        : NameState::Unusable;
}

// The never-overwrite rule works on "/"-separated paths.
std::expected<std::string, Error> free_windows_path(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  auto free = free_download_path(path, probe);
  if (free) std::replace(free->begin(), free->end(), '/', '\\');
  return free;
}

}  // namespace

HRESULT attach_webview2_downloads(
    ICoreWebView2* view, const WebViewHandlers& handlers,
    std::function<std::optional<std::chrono::steady_clock::time_point>()> user_acted_at,
    EventRegistrations& registrations) {
  if (!handlers.download_starting) return S_OK;
  auto view4 = query<ICoreWebView2_4>(view, IID_ICoreWebView2_4);
  if (!view4) return S_OK;
  auto starting = make_handler<ICoreWebView2DownloadStartingEventHandler>(
      IID_ICoreWebView2DownloadStartingEventHandler,
      [&handlers, user_acted_at = std::move(user_acted_at), gate = DownloadGate{},
       used = std::optional<DownloadGate::Clock::time_point>{}](
          ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) mutable {
        const auto now = DownloadGate::Clock::now();
        auto acted = user_acted_at ? user_acted_at() : std::nullopt;
        // Each action starts one download at most: one it started is used up.
        const bool fresh = acted && now - *acted <= kDownloadActionLifetime && acted != used;
        if (gate.starting(fresh ? UserGesture::Yes : UserGesture::No, now) !=
            DownloadGate::Verdict::Allow) {
          return args->put_Cancel(TRUE);
        }
        used = acted;
        DownloadRequest request;
        ComPtr<ICoreWebView2DownloadOperation> operation;
        if (SUCCEEDED(args->get_DownloadOperation(&operation)) && operation) {
          LPWSTR uri = nullptr;
          if (SUCCEEDED(operation->get_Uri(&uri))) request.source_uri = take_co_string(uri);
        }
        LPWSTR proposed = nullptr;
        HRESULT got = args->get_ResultFilePath(&proposed);
        if (FAILED(got)) return got;
        request.proposed_path = take_co_string(proposed);

        DownloadDecision decision{false, {}};  // a handler that fails refuses
        run_guarded("the download handler",
                    [&] { decision = handlers.download_starting(request); });
        std::expected<std::string, Error> path = std::unexpected(Error{});
        if (decision.allow) path = free_windows_path(decision.path);
        if (!path) return args->put_Cancel(TRUE);
        HRESULT put = args->put_ResultFilePath(to_wide(*path).c_str());
        if (FAILED(put)) {
          args->put_Cancel(TRUE);
          return put;
        }
        return args->put_Handled(TRUE);
      });
  return registrations.add<ICoreWebView2_4>(view4.Get(), &ICoreWebView2_4::add_DownloadStarting,
                                            &ICoreWebView2_4::remove_DownloadStarting, starting);
}

}  // namespace vibrel::platform
