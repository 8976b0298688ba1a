#include "platform/win32/webview2_authentication.h"

#include <string>
#include <utility>

#include "platform/authentication_gate.h"
#include "platform/win32/webview2_sender.h"
#include "url/url.h"

namespace vibrel::platform {
namespace {

std::string origin_of(const std::string& uri) {
  auto parsed = url::parse(uri);
  return parsed ? parsed->origin() : std::string{};
}

std::string host_of(const std::string& uri) {
  auto parsed = url::parse(uri);
  return parsed && parsed->host() ? *parsed->host() : std::string{};
}

}  // namespace

struct WebView2Authentication::State {
  std::function<HWND()> owner;
  CredentialsAsker ask;
  std::shared_ptr<UiThreadQueue> ui_thread;
  AuthenticationGate gate;
  // The request the dialog is for, from the gate's yes until it is answered.
  ComPtr<ICoreWebView2BasicAuthenticationRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;
  std::unique_ptr<CredentialsDialog> dialog;
  // Tells a dialog's answer, or a dialog about to be shown, from a later one's.
  unsigned request = 0;

  // Answers the open request, if any, and takes its dialog down.
  void finish(std::optional<Credentials> answer) {
    auto open = std::exchange(args, nullptr);
    auto held = std::exchange(deferral, nullptr);
    auto shown = std::move(dialog);
    ++request;
    if (!open) return;
    gate.closed();
    bool answered = false;
    if (answer) {
      ComPtr<ICoreWebView2BasicAuthenticationResponse> response;
      answered = SUCCEEDED(open->get_Response(&response)) && response &&
                 SUCCEEDED(response->put_UserName(to_wide(answer->user_name).c_str())) &&
                 SUCCEEDED(response->put_Password(to_wide(answer->password).c_str()));
    }
    if (!answered) open->put_Cancel(TRUE);
    if (held) held->Complete();
    // `shown` goes last: its window may be the one whose message this is.
  }
};

WebView2Authentication::WebView2Authentication(std::function<HWND()> owner, CredentialsAsker ask,
                                               std::shared_ptr<UiThreadQueue> ui_thread)
    : state_(std::make_shared<State>()) {
  state_->owner = std::move(owner);
  state_->ask = ask ? std::move(ask) : CredentialsAsker(show_credentials_dialog);
  state_->ui_thread = std::move(ui_thread);
}

WebView2Authentication::~WebView2Authentication() { end(); }

void WebView2Authentication::end() { state_->finish(std::nullopt); }

void WebView2Authentication::page_load_started() {
  state_->finish(std::nullopt);
  state_->gate.page_load_started();
}

HRESULT WebView2Authentication::attach(ICoreWebView2* view, EventRegistrations& registrations) {
  auto view10 = query<ICoreWebView2_10>(view, IID_ICoreWebView2_10);
  if (!view10) return S_OK;
  std::weak_ptr<State> weak = state_;
  auto requested = make_handler<ICoreWebView2BasicAuthenticationRequestedEventHandler>(
      IID_ICoreWebView2BasicAuthenticationRequestedEventHandler,
      [weak](ICoreWebView2* sender, ICoreWebView2BasicAuthenticationRequestedEventArgs* args) {
        auto state = weak.lock();
        if (!state) return args->put_Cancel(TRUE);
        LPWSTR uri = nullptr;
        std::string resource;
        if (SUCCEEDED(args->get_Uri(&uri))) resource = take_co_string(uri);
        AuthenticationAsk asked{origin_of(resource), origin_of(webview2_current_source(sender)),
                                false};
        // Never the engine's own dialog: what is not asked about is refused.
        if (state->gate.asking(asked) != AuthenticationGate::Verdict::Ask) {
          return args->put_Cancel(TRUE);
        }
        ComPtr<ICoreWebView2Deferral> deferral;
        if (FAILED(args->GetDeferral(&deferral)) || !deferral) {
          state->gate.closed();
          return args->put_Cancel(TRUE);
        }
        state->args = args;
        state->deferral = std::move(deferral);
        unsigned request = ++state->request;
        std::string message = authentication_message(host_of(resource), false);
        // Shown once the engine's callback has returned: the dialog's window
        // runs the user's answer, which goes back to the engine.
        state->ui_thread->post([weak, request, message] {
          auto state = weak.lock();
          if (!state || state->request != request) return;
          run_guarded("the sign-in dialog", [&] {
            auto dialog = state->ask(state->owner ? state->owner() : nullptr, message,
                                     [weak, request](std::optional<Credentials> answer) {
                                       auto state = weak.lock();
                                       if (state && state->request == request) {
                                         state->finish(std::move(answer));
                                       }
                                     });
            if (state->request != request) return;  // answered at once
            if (dialog) {
              state->dialog = std::move(dialog);
            } else {
              state->finish(std::nullopt);
            }
          });
          // A dialog that could not be shown refuses the request.
          if (state->request == request && !state->dialog) state->finish(std::nullopt);
        });
        return S_OK;
      });
  return registrations.add<ICoreWebView2_10>(
      view10.Get(), &ICoreWebView2_10::add_BasicAuthenticationRequested,
      &ICoreWebView2_10::remove_BasicAuthenticationRequested, requested);
}

}  // namespace vibrel::platform
