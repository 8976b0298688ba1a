#pragma once
// The dialog a page's own alert, confirm, prompt or leave-page question gets:
// a task dialog over the view's window, titled "<origin> says"
// (script_dialog_run.h), whose buttons answer nothing for kPromptAnswerDelay
// after it appears. Esc and the close box are Cancel (an alert's OK). When
// the page has asked several times in a row it also offers to stop the
// page's dialogs.
//
// NOTE: a task dialog has no text field, so a prompt shows the page's
// proposed answer and OK gives that; Cancel gives null, as on the web.

#include <functional>
#include <string>

#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

enum class ScriptDialogKind { Alert, Confirm, Prompt, LeavePage };

struct ScriptDialogQuestion {
  ScriptDialogKind kind = ScriptDialogKind::Alert;
  std::string title;
  std::string message;       // the page's words; none for a leave-page question
  std::string default_text;  // a prompt's proposed answer
  bool offer_stop = false;
};

struct ScriptDialogAnswer {
  bool accepted = false;  // OK (Leave, for a leave-page question)
  bool stop = false;      // the user stopped the page's dialogs
  std::string text;       // a prompt's answer, when accepted
};

// Shows `question` over `owner` and returns once it is answered; the
// thread's messages are dispatched meanwhile.
using ScriptDialogAsker =
    std::function<ScriptDialogAnswer(HWND owner, const ScriptDialogQuestion& question)>;

// The program's own: TaskDialogIndirect. A dialog that cannot be shown is
// answered as cancelled.
ScriptDialogAnswer show_script_dialog(HWND owner, const ScriptDialogQuestion& question);

}  // namespace vibrel::platform
