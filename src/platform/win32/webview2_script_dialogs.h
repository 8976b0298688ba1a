#pragma once
// A page's script dialogs (ScriptDialogOpening, with the engine's own dialogs
// switched off): alert, confirm, prompt and the leave-page question. Only a
// document of the page's own origin speaks for it (page_act.h); a frame of
// another site is refused without a word.
//
// NOTE: the engine's own dialogs are not left in place: they would show a
// framed site's words over the service's page, and let any page keep the
// user in a loop of dialogs. The page's own dialogs are ours
// (win32_script_dialog.h), titled with its origin, and from the third in a
// row each also offers to stop the page's dialogs (script_dialog_run.h);
// once stopped, they are refused until the view shows another page.
//
// A refused alert returns, confirm gives false, prompt null. A refused
// leave-page question lets the page go: a page that may not ask may not keep
// the user either.
//
// The engine's handler only takes the deferral: the dialog is modal, and is
// shown once the callback has returned, from the view's message queue.

#include <functional>
#include <memory>

#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_ui_thread.h"
#include "platform/win32/win32_script_dialog.h"

namespace vibrel::platform {

class WebView2ScriptDialogs {
 public:
  // `owner` gives the window a dialog belongs to; `ask` shows it.
  WebView2ScriptDialogs(std::function<HWND()> owner, ScriptDialogAsker ask,
                        std::shared_ptr<UiThreadQueue> ui_thread);
  ~WebView2ScriptDialogs();
  WebView2ScriptDialogs(const WebView2ScriptDialogs&) = delete;
  WebView2ScriptDialogs& operator=(const WebView2ScriptDialogs&) = delete;

  // Switches the engine's own dialogs off and takes their event.
  HRESULT attach(ICoreWebView2* view, EventRegistrations& registrations);
  // The main frame starts loading a page: its dialogs start afresh.
  void page_load_started();
  // Answers a waiting dialog as cancelled (the view goes).
  void end();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vibrel::platform
