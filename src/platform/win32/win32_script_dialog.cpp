/*
 * Asks a page's question in a Windows task dialog and waits for the answer. show_script_dialog
 * looks up TaskDialogIndirect at run time, fills one config to suit the question's kind and turns
 * the pressed button's id into an answer. A Guard on its stack reaches on_notification through
 * lpCallbackData, and the callback greys the listed buttons, refuses early presses and enables the
 * buttons after the delay. A missing function or a failed call gives a default answer, neither
 * accepted nor stopped.
 */
#include "platform/win32/win32_script_dialog.h"

#include <commctrl.h>

#include <chrono>
#include <vector>

#include "platform/site_permission_request.h"
#include "platform/system/utf16.h"

namespace vibrel::platform {
namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Kept apart from IDOK (1) and IDCANCEL (2), since a single pressed id has to tell the buttons
// apart.
constexpr int kStopButton = 100;
constexpr int kLeaveButton = 101;
constexpr int kStayButton = 102;
constexpr char kStopLabel[] = "&Stop this page's dialogs";
constexpr char kLeaveQuestion[] = "Leave this page? Changes you made may not be saved.";
constexpr char kLeaveLabel[] = "&Leave";
constexpr char kStayLabel[] = "S&tay";
constexpr char kProposedAnswer[] = "Answer: ";

// The buttons stay greyed out, and a press (a key, or a click through the
// dialog's own messages) answers nothing, until kPromptAnswerDelay has passed.
struct Guard {
  // Ids of the buttons this dialog has; one left out would not be greyed.
  std::vector<int> buttons;
  std::chrono::steady_clock::time_point shown{};
  bool over = false;
};

void enable_buttons(HWND dialog, const Guard& guard, BOOL enable) {
  for (int id : guard.buttons) SendMessageW(dialog, TDM_ENABLE_BUTTON, id, enable);
}

// S_FALSE to a button press keeps the dialog open, S_OK lets it close. TDN_TIMER's wparam counts
// milliseconds, so kPromptAnswerDelay has to count in them too.
HRESULT CALLBACK on_notification(HWND dialog, UINT notification, WPARAM wparam, LPARAM,
                                 LONG_PTR data) {
  auto* guard = reinterpret_cast<Guard*>(data);
  if (notification == TDN_CREATED) {
    guard->shown = std::chrono::steady_clock::now();
    enable_buttons(dialog, *guard, FALSE);
  } else if (notification == TDN_TIMER && !guard->over &&
             wparam >= static_cast<WPARAM>(kPromptAnswerDelay.count())) {
    // Timer notifications go on while the dialog is up; the flag makes the enabling happen once.
    guard->over = true;
    enable_buttons(dialog, *guard, TRUE);
  } else if (notification == TDN_BUTTON_CLICKED &&
             std::chrono::steady_clock::now() - guard->shown < kPromptAnswerDelay) {
    return S_FALSE;  // too soon: the press was meant for the page
  }
  return S_OK;
}

}  // namespace

ScriptDialogAnswer show_script_dialog(HWND owner, const ScriptDialogQuestion& question) {
  // By name: the manifest's Common Controls 6 answers it, not System32's 5.
  HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
  auto show = controls ? reinterpret_cast<TaskDialogIndirectFunction>(reinterpret_cast<void*>(
                             ::GetProcAddress(controls, "TaskDialogIndirect")))
                       : nullptr;
  if (!show) return {};

  std::wstring title = utf8_to_utf16(question.title);
  std::wstring content = utf8_to_utf16(
      question.kind == ScriptDialogKind::LeavePage ? kLeaveQuestion : question.message);
  if (question.kind == ScriptDialogKind::Prompt) {
    content += L"\n\n" + utf8_to_utf16(kProposedAnswer) + utf8_to_utf16(question.default_text);
  }
  // The config only points at these strings, so they must live until the dialog returns.
  std::wstring stop = utf8_to_utf16(kStopLabel);
  std::wstring leave = utf8_to_utf16(kLeaveLabel);
  std::wstring stay = utf8_to_utf16(kStayLabel);
  std::vector<TASKDIALOG_BUTTON> buttons;
  Guard guard;
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags =
      TDF_ALLOW_DIALOG_CANCELLATION | TDF_CALLBACK_TIMER | TDF_POSITION_RELATIVE_TO_WINDOW;
  switch (question.kind) {
    case ScriptDialogKind::Alert:
      config.dwCommonButtons = TDCBF_OK_BUTTON;
      guard.buttons = {IDOK};
      break;
    case ScriptDialogKind::Confirm:
    case ScriptDialogKind::Prompt:
      config.dwCommonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
      guard.buttons = {IDOK, IDCANCEL};
      break;
    case ScriptDialogKind::LeavePage:
      buttons.push_back({kLeaveButton, leave.c_str()});
      buttons.push_back({kStayButton, stay.c_str()});
      guard.buttons = {kLeaveButton, kStayButton};
      config.nDefaultButton = kStayButton;
      break;
  }
  if (question.offer_stop) {
    buttons.push_back({kStopButton, stop.c_str()});
    guard.buttons.push_back(kStopButton);
  }
  // Taken after the last push_back, which may move the array.
  config.pButtons = buttons.empty() ? nullptr : buttons.data();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pszWindowTitle = title.c_str();
  config.pszContent = content.c_str();
  config.pfCallback = on_notification;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&guard);
  int pressed = 0;
  if (FAILED(show(&config, &pressed, nullptr, nullptr))) return {};

  ScriptDialogAnswer answer;
  answer.stop = pressed == kStopButton;
  // Esc on a leave-page question gives IDCANCEL, which is neither id here, and so counts as
  // staying. The stop button is no acceptance either: 100 gives stop true, accepted false and no
  // text.
  answer.accepted = pressed == IDOK || pressed == kLeaveButton;
  if (answer.accepted && question.kind == ScriptDialogKind::Prompt) {
    answer.text = question.default_text;
  }
  return answer;
}

}  // namespace vibrel::platform
