// A task dialog (Common Controls 6, TaskDialogIndirect, looked up at run
// time so that a missing Common Controls 6 costs only the dialog). The
// dialog's hyperlinks go to the program's handler; the dialog stays open.

// clang-format off: the Windows headers below need the types windows.h declares.
#include "platform/win32/win32_windows.h"
// clang-format on

#include <commctrl.h>
#include <shellapi.h>

#include "platform/system/utf16.h"
#include "platform/win32/win32_guard.h"
#include "platform/win32/win32_platform.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {
namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

PCWSTR main_icon(TaskDialogIcon icon) {
  switch (icon) {
    case TaskDialogIcon::Error:
      return TD_ERROR_ICON;
    case TaskDialogIcon::Warning:
      return TD_WARNING_ICON;
    case TaskDialogIcon::Information:
      return TD_INFORMATION_ICON;
    case TaskDialogIcon::None:
      break;
  }
  return nullptr;
}

HRESULT CALLBACK on_notification(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR data) {
  if (notification != TDN_HYPERLINK_CLICKED) return S_OK;
  const auto* dialog = reinterpret_cast<const TaskDialog*>(data);
  const auto* target = reinterpret_cast<const wchar_t*>(lparam);
  guarded("the dialog's link", [&] {
    if (dialog->hyperlink_clicked) {
      dialog->hyperlink_clicked(utf16_to_utf8(target));
    } else {
      ::ShellExecuteW(nullptr, nullptr, target, nullptr, nullptr, SW_SHOWNORMAL);
    }
  });
  return S_OK;
}

}  // namespace

void Win32Platform::show_task_dialog(const TaskDialog& dialog) {
  // By name: the manifest's Common Controls 6 answers it, not System32's 5.
  HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
  auto show = controls ? reinterpret_cast<TaskDialogIndirectFunction>(reinterpret_cast<void*>(
                             ::GetProcAddress(controls, "TaskDialogIndirect")))
                       : nullptr;
  if (!show) return;  // nothing to show it with; the caller goes on regardless
  std::wstring title = utf8_to_utf16(dialog.title);
  std::wstring content = utf8_to_utf16(dialog.content);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  config.hInstance = nullptr;
  if (dialog.enable_hyperlinks) config.dwFlags |= TDF_ENABLE_HYPERLINKS;
  if (dialog.allow_cancellation) config.dwFlags |= TDF_ALLOW_DIALOG_CANCELLATION;
  if (dialog.ok_button) config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = main_icon(dialog.icon);
  config.pszContent = content.c_str();
  config.pfCallback = on_notification;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&dialog);
  // Which button ended it does not matter; a failure to show it is the
  // caller's to ignore.
  show(&config, nullptr, nullptr, nullptr);
}

}  // namespace vibrel::platform
