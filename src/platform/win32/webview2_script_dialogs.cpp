/*
 * Puts the program's dialogs in place of the engine's for a page's script dialogs. The event
 * handler turns dialogs away by kind, origin and the run's verdict, then keeps the event's args
 * and a deferral in State and posts the question to the view's queue; the posted task asks the
 * user and hands the answer to finish, which answers the engine. A new page or the end of the view
 * also goes through finish, and the request number makes the task's late answer void.
 */
#include "platform/win32/webview2_script_dialogs.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/page_act.h"
#include "platform/script_dialog_run.h"
#include "platform/win32/webview2_sender.h"
#include "url/url.h"

namespace vibrel::platform {
namespace {

std::string origin_of(const std::string& uri) {
  auto parsed = url::parse(uri);
  return parsed ? parsed->origin() : std::string{};
}

std::optional<ScriptDialogKind> kind_of(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT:
      return ScriptDialogKind::Alert;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM:
      return ScriptDialogKind::Confirm;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT:
      return ScriptDialogKind::Prompt;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD:
      return ScriptDialogKind::LeavePage;
  }
  return std::nullopt;
}

// Not accepting is the engine's cancel; only a leave-page question is let go.
HRESULT refuse(ICoreWebView2ScriptDialogOpeningEventArgs* args, ScriptDialogKind kind) {
  return kind == ScriptDialogKind::LeavePage ? args->Accept() : S_OK;
}

}  // namespace

struct WebView2ScriptDialogs::State {
  std::function<HWND()> owner;
  ScriptDialogAsker ask;
  std::shared_ptr<UiThreadQueue> ui_thread;
  ScriptDialogRun run;
  // The dialog waiting for the user, from the run's yes until it is answered.
  ComPtr<ICoreWebView2ScriptDialogOpeningEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;
  ScriptDialogKind kind = ScriptDialogKind::Alert;
  // Tells a dialog's answer from a later one's.
  unsigned request = 0;

  // Also called with nothing waiting, as on a page load. The count goes up even then, so a task
  // posted for request 1 finds 2 and drops out.
  void finish(const ScriptDialogAnswer& answer) {
    // Taken out of the state before the engine is called, so that a second call finds no args and
    // answers nothing twice.
    auto open = std::exchange(args, nullptr);
    auto held = std::exchange(deferral, nullptr);
    ++request;
    if (!open) return;
    run.closed(ScriptDialogRun::Clock::now(), answer.stop);
    if (answer.accepted) {
      // The text must be in place before the deferral completes, since completing it lets the
      // page's script go on with the answer.
      if (kind == ScriptDialogKind::Prompt) open->put_ResultText(to_wide(answer.text).c_str());
      open->Accept();
    } else if (answer.stop) {
      refuse(open.Get(), kind);  // as the page's later dialogs will be
    }
    if (held) held->Complete();
  }
};

WebView2ScriptDialogs::WebView2ScriptDialogs(std::function<HWND()> owner, ScriptDialogAsker ask,
                                             std::shared_ptr<UiThreadQueue> ui_thread)
    : state_(std::make_shared<State>()) {
  state_->owner = std::move(owner);
  state_->ask = ask ? std::move(ask) : ScriptDialogAsker(show_script_dialog);
  state_->ui_thread = std::move(ui_thread);
}

WebView2ScriptDialogs::~WebView2ScriptDialogs() { end(); }

void WebView2ScriptDialogs::end() { state_->finish({}); }

void WebView2ScriptDialogs::page_load_started() {
  // Finished first, so that the old page's dialog is closed in the run before the run starts
  // afresh.
  state_->finish({});
  state_->run.page_changed();
}

HRESULT WebView2ScriptDialogs::attach(ICoreWebView2* view, EventRegistrations& registrations) {
  ComPtr<ICoreWebView2Settings> settings;
  HRESULT result = view->get_Settings(&settings);
  if (SUCCEEDED(result) && !settings) result = E_POINTER;
  // Must be off for the engine to raise ScriptDialogOpening at all; on failure no handler is
  // added.
  if (SUCCEEDED(result)) result = settings->put_AreDefaultScriptDialogsEnabled(FALSE);
  if (FAILED(result)) return result;

  std::weak_ptr<State> weak = state_;
  auto opening = make_handler<ICoreWebView2ScriptDialogOpeningEventHandler>(
      IID_ICoreWebView2ScriptDialogOpeningEventHandler,
      [weak](ICoreWebView2* sender, ICoreWebView2ScriptDialogOpeningEventArgs* args) {
        COREWEBVIEW2_SCRIPT_DIALOG_KIND engine_kind{};
        HRESULT got = args->get_Kind(&engine_kind);
        if (FAILED(got)) return got;
        auto kind = kind_of(engine_kind);
        if (!kind) return S_OK;
        auto state = weak.lock();
        if (!state) return refuse(args, *kind);
        LPWSTR text = nullptr;
        std::string asker;
        if (SUCCEEDED(args->get_Uri(&text))) asker = take_co_string(text);
        std::string origin = origin_of(asker);
        if (!acts_for_page(origin, origin_of(webview2_current_source(sender)))) {
          return refuse(args, *kind);
        }
        auto verdict = state->run.opening(ScriptDialogRun::Clock::now());
        if (verdict == ScriptDialogRun::Verdict::Refuse) return refuse(args, *kind);
        ComPtr<ICoreWebView2Deferral> deferral;
        if (FAILED(args->GetDeferral(&deferral)) || !deferral) {
          // The run has already said yes to this dialog, so it must be closed there though nothing
          // was shown.
          state->run.closed(ScriptDialogRun::Clock::now(), false);
          return refuse(args, *kind);
        }
        ScriptDialogQuestion question{
            .kind = *kind,
            .title = script_dialog_title(origin),
            .offer_stop = verdict == ScriptDialogRun::Verdict::ShowWithStopOffer};
        if (SUCCEEDED(args->get_Message(&text))) question.message = take_co_string(text);
        if (*kind == ScriptDialogKind::Prompt && SUCCEEDED(args->get_DefaultText(&text))) {
          question.default_text = take_co_string(text);
        }
        // Args and deferral are stored before the task is posted, so a page load or end that comes
        // first can still answer the page.
        state->args = args;
        state->deferral = std::move(deferral);
        state->kind = *kind;
        unsigned request = ++state->request;
        // The task holds State weakly and its question by value, so a queued dialog does not keep
        // a closed view's state alive.
        state->ui_thread->post([weak, request, question] {
          ScriptDialogAsker ask;
          HWND owner = nullptr;
          {
            auto state = weak.lock();
            if (!state || state->request != request) return;
            ask = state->ask;
            owner = state->owner ? state->owner() : nullptr;
          }
          // Not held while the dialog runs: the view may go meanwhile.
          ScriptDialogAnswer answer;
          run_guarded("a page's dialog", [&] { answer = ask(owner, question); });
          auto state = weak.lock();
          // While the dialog was up, a page load or end may have answered for it and raised the
          // count; the user's answer is then dropped.
          if (state && state->request == request) state->finish(answer);
        });
        return S_OK;
      });
  return registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_ScriptDialogOpening,
                                          &ICoreWebView2::remove_ScriptDialogOpening, opening);
}

}  // namespace vibrel::platform
