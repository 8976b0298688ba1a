#include "platform/win32/webview2_ui_thread.h"

namespace vibrel::platform {
namespace {

constexpr wchar_t kClassName[] = L"VibrelWebView2Queue";
constexpr UINT kRunTask = WM_APP + 1;

}  // namespace

std::shared_ptr<UiThreadQueue> UiThreadQueue::create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  if (!GetClassInfoExW(instance, kClassName, &window_class)) {
    window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = kClassName;
    if (!RegisterClassExW(&window_class)) return nullptr;
  }
  HWND window =
      CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!window) return nullptr;
  return std::shared_ptr<UiThreadQueue>(new UiThreadQueue(window));
}

UiThreadQueue::~UiThreadQueue() { close(); }

void UiThreadQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (!window_) return;
  auto* kept = new std::function<void()>(std::move(task));
  if (!PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(kept))) delete kept;
}

void UiThreadQueue::close() {
  HWND window;
  {
    std::lock_guard lock(mutex_);
    window = window_;
    window_ = nullptr;
  }
  if (!window) return;
  MSG message;
  while (PeekMessageW(&message, window, kRunTask, kRunTask, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
  DestroyWindow(window);
}

LRESULT CALLBACK UiThreadQueue::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
  if (message != kRunTask) return DefWindowProcW(window, message, wparam, lparam);
  auto* task = reinterpret_cast<std::function<void()>*>(lparam);
  run_guarded("a task for the user-interface thread", [&] { (*task)(); });
  delete task;
  return 0;
}

}  // namespace vibrel::platform
