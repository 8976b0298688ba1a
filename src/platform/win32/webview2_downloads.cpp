#include "platform/win32/webview2_downloads.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/download_gate.h"
#include "platform/download_notice.h"
#include "platform/free_download_path.h"

namespace vibrel::platform {
namespace {

using Clock = DownloadGate::Clock;

// The engine writes a download to "<name>.crdownload" and renames it when done.
constexpr std::string_view kPartialSuffix = ".crdownload";
// Tries at taking a free name that another program keeps taking first.
constexpr int kMaxReserveTries = 8;

// The never-overwrite rule works on "/"-separated paths.
std::expected<std::string, Error> free_windows_path(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  auto free = free_download_path(path, probe_download_path, kMaxNameBytes - kPartialSuffix.size());
  if (free) std::replace(free->begin(), free->end(), '/', '\\');
  return free;
}

// Creates an empty file under the first free name beside `wanted`, so that
// nothing else can take the name before the engine writes there (over our
// file: the engine replaces what is at its result path). No name when none is
// free.
std::optional<std::string> reserve_free_path(const std::string& wanted) {
  for (int attempt = 0; attempt < kMaxReserveTries; ++attempt) {
    auto path = free_windows_path(wanted);
    if (!path) return std::nullopt;
    HANDLE file = CreateFileW(to_wide(*path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return *path;
    }
    // Taken in the meantime: look again. Any other failure is the engine's to
    // report when it tries to write there.
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return *path;
  }
  return std::nullopt;
}

SeveralDownloadsAsker message_box_asker(std::shared_ptr<UiThreadQueue> ui_thread) {
  return [ui_thread](HWND owner, std::function<void(bool)> answer) {
    // Asked outside the engine's callback, which must return first.
    ui_thread->post([owner, answer = std::move(answer)] {
      int chosen = MessageBoxW(owner, to_wide(kSeveralDownloadsQuestion).c_str(),
                               to_wide(kSeveralDownloadsTitle).c_str(),
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
      answer(chosen == IDYES);
    });
  };
}

// Why a download stopped, in the user's words; nothing for a cancelled one.
std::optional<std::string> failure_reason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason) {
  switch (reason) {
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_SHUTDOWN:
      return std::nullopt;
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE:
      return download_failure_reason(true, {});
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_ACCESS_DENIED:
      return "access denied";
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NAME_TOO_LONG:
      return "the name is too long";
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_TOO_LARGE:
      return "the file is too large";
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_MALICIOUS:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_BLOCKED_BY_POLICY:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_SECURITY_CHECK_FAILED:
      return "blocked as unsafe";
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_TIMEOUT:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_DISCONNECTED:
    case COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NETWORK_SERVER_DOWN:
      return "the connection was lost";
    default:
      return download_failure_reason(false, {});
  }
}

}  // namespace

struct WebView2Downloads::State {
  std::function<HWND()> owner;
  std::function<std::optional<Clock::time_point>()> user_acted_at;
  SeveralDownloadsAsker ask;
  DownloadEnded ended;
  const WebViewHandlers* handlers = nullptr;  // the view's, which outlive the registration
  DownloadGate gate;
  // The action that started a download, and when the last download the user
  // started did.
  std::optional<Clock::time_point> used;
  std::optional<Clock::time_point> last_start;
  // Downloads held, with the engine's deferral, until the question is answered.
  struct Held {
    ComPtr<ICoreWebView2DownloadStartingEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
  };
  std::vector<Held> held;
  bool asking = false;
  std::weak_ptr<State> weak_self;
  // Tells the answer to the open question from one to a withdrawn question.
  unsigned question = 0;

  // Whether the user started the download starting `now`: an action just
  // before, used by no download yet, or whose download started a moment ago
  // (the rest of its batch, for the gate to ask about).
  UserGesture gesture(Clock::time_point now) {
    auto acted = user_acted_at ? user_acted_at() : std::nullopt;
    if (!acted || now - *acted > kDownloadActionLifetime) return UserGesture::No;
    if (acted != used) return UserGesture::Yes;
    return last_start && now - *last_start < DownloadGate::kAtOnce ? UserGesture::Yes
                                                                   : UserGesture::No;
  }

  HRESULT starting(ICoreWebView2DownloadStartingEventArgs* args) {
    const auto now = Clock::now();
    UserGesture started_by_user = gesture(now);
    if (started_by_user == UserGesture::Yes) {
      used = user_acted_at();
      last_start = now;
    }
    switch (gate.starting(started_by_user, now)) {
      case DownloadGate::Verdict::Allow:
        return place(args);
      case DownloadGate::Verdict::Refuse:
        return args->put_Cancel(TRUE);
      case DownloadGate::Verdict::Ask:
        break;
    }
    ComPtr<ICoreWebView2Deferral> deferral;
    HRESULT deferred = args->GetDeferral(&deferral);
    if (FAILED(deferred) || !deferral) {
      args->put_Cancel(TRUE);
      return deferred;
    }
    held.push_back({ComPtr<ICoreWebView2DownloadStartingEventArgs>(args), std::move(deferral)});
    if (!asking) {
      asking = true;
      ask(owner ? owner() : nullptr, [weak = weak_self, asked = ++question](bool allow) {
        if (auto state = weak.lock()) {
          run_guarded("the several-downloads answer", [&] { state->answered(asked, allow); });
        }
      });
    }
    return S_OK;
  }

  // Asks the view's handler for the download's path and gives the engine a
  // free name there, reserved; cancels it when there is none.
  HRESULT place(ICoreWebView2DownloadStartingEventArgs* args) {
    DownloadRequest request;
    ComPtr<ICoreWebView2DownloadOperation> operation;
    if (SUCCEEDED(args->get_DownloadOperation(&operation)) && operation) {
      LPWSTR uri = nullptr;
      if (SUCCEEDED(operation->get_Uri(&uri))) request.source_uri = take_co_string(uri);
    }
    LPWSTR proposed = nullptr;
    HRESULT got = args->get_ResultFilePath(&proposed);
    if (FAILED(got)) {
      args->put_Cancel(TRUE);
      return got;
    }
    request.proposed_path = take_co_string(proposed);

    DownloadDecision decision{false, {}};  // a handler that fails refuses
    run_guarded("the download handler", [&] { decision = handlers->download_starting(request); });
    std::optional<std::string> path;
    if (decision.allow) path = reserve_free_path(decision.path);
    if (!path) return args->put_Cancel(TRUE);
    HRESULT put = args->put_ResultFilePath(to_wide(*path).c_str());
    if (FAILED(put)) {
      args->put_Cancel(TRUE);
      return put;
    }
    if (operation) watch(operation.Get());
    return args->put_Handled(TRUE);
  }

  // Tells the end of `operation`, once.
  void watch(ICoreWebView2DownloadOperation* operation) {
    if (!ended) return;
    auto token = std::make_shared<EventRegistrationToken>();
    auto changed = make_handler<ICoreWebView2StateChangedEventHandler>(
        IID_ICoreWebView2StateChangedEventHandler,
        [weak = weak_self, token](ICoreWebView2DownloadOperation* sender, IUnknown*) {
          COREWEBVIEW2_DOWNLOAD_STATE now = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
          if (FAILED(sender->get_State(&now)) || now == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS)
            return S_OK;
          sender->remove_StateChanged(*token);
          std::optional<std::string> failure;
          if (now == COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED) {
            auto reason = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
            sender->get_InterruptReason(&reason);
            failure = failure_reason(reason);
            if (!failure) return S_OK;
          }
          LPWSTR result = nullptr;
          std::string path =
              SUCCEEDED(sender->get_ResultFilePath(&result)) ? take_co_string(result) : "";
          auto state = weak.lock();
          if (state && state->ended) state->ended(path, failure);
          return S_OK;
        });
    operation->add_StateChanged(changed.Get(), token.get());
  }

  void answered(unsigned asked, bool allow) {
    if (asked != question || !asking) return;
    asking = false;
    gate.answered(allow);
    for (Held& one : std::exchange(held, {})) {
      if (allow) {
        place(one.args.Get());
      } else {
        one.args->put_Cancel(TRUE);
      }
      one.deferral->Complete();
    }
  }

  // The question goes unanswered; what it held is cancelled.
  void withdraw() {
    ++question;
    asking = false;
    for (Held& one : std::exchange(held, {})) {
      one.args->put_Cancel(TRUE);
      one.deferral->Complete();
    }
  }
};

WebView2Downloads::WebView2Downloads(
    std::function<HWND()> owner,
    std::function<std::optional<std::chrono::steady_clock::time_point>()> user_acted_at,
    SeveralDownloadsAsker ask, DownloadEnded ended, std::shared_ptr<UiThreadQueue> ui_thread)
    : state_(std::make_shared<State>()) {
  state_->weak_self = state_;
  state_->ended = std::move(ended);
  state_->owner = std::move(owner);
  state_->user_acted_at = std::move(user_acted_at);
  state_->ask = ask ? std::move(ask) : message_box_asker(std::move(ui_thread));
}

WebView2Downloads::~WebView2Downloads() { end(); }

void WebView2Downloads::end() { state_->withdraw(); }

HRESULT WebView2Downloads::attach(ICoreWebView2* view, const WebViewHandlers& handlers,
                                  EventRegistrations& registrations) {
  if (!handlers.download_starting) return S_OK;
  auto view4 = query<ICoreWebView2_4>(view, IID_ICoreWebView2_4);
  if (!view4) return S_OK;
  state_->handlers = &handlers;
  std::weak_ptr<State> weak = state_;
  auto starting = make_handler<ICoreWebView2DownloadStartingEventHandler>(
      IID_ICoreWebView2DownloadStartingEventHandler,
      [weak](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
        auto state = weak.lock();
        if (!state) return args->put_Cancel(TRUE);
        return state->starting(args);
      });
  auto loading = make_handler<ICoreWebView2ContentLoadingEventHandler>(
      IID_ICoreWebView2ContentLoadingEventHandler,
      [weak](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        if (auto state = weak.lock()) {
          state->withdraw();
          state->gate.page_changed();
        }
        return S_OK;
      });
  HRESULT added = registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_ContentLoading,
                                                   &ICoreWebView2::remove_ContentLoading, loading);
  if (FAILED(added)) return added;
  return registrations.add<ICoreWebView2_4>(view4.Get(), &ICoreWebView2_4::add_DownloadStarting,
                                            &ICoreWebView2_4::remove_DownloadStarting, starting);
}

}  // namespace vibrel::platform
