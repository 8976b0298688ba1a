#include "platform/win32/webview2_ui_thread.h"

namespace vibrel::platform {
namespace {

constexpr wchar_t kClassName[] = L"VibrelWebView2Queue";
constexpr UINT kRunTask = WM_APP + 1;
constexpr UINT kEnd = WM_APP + 2;
// Set on the window once its queue is closed: tasks that still reach it are
// let go there, on the user-interface thread, without running.
constexpr LONG_PTR kClosed = 1;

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

// The last holder may be on any thread: the window, and the tasks still
// posted to it, go on the user-interface thread, in order.
UiThreadQueue::~UiThreadQueue() { PostMessageW(window_, kEnd, 0, 0); }

// Once closed, a task posted from a worker (an answer that comes after its
// view is gone) still travels to the user-interface thread to be let go: what
// it holds (a view, event arguments, a deferral) is the engine's, and must
// not be released on the worker.
void UiThreadQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  auto* kept = new std::function<void()>(std::move(task));
  if (!PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(kept))) delete kept;
}

void UiThreadQueue::close() {
  std::lock_guard lock(mutex_);
  if (GetWindowLongPtrW(window_, GWLP_USERDATA) == kClosed) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, kClosed);
  MSG message;
  while (PeekMessageW(&message, window_, kRunTask, kRunTask, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
}

LRESULT CALLBACK UiThreadQueue::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
  if (message == kEnd) {
    DestroyWindow(window);
    return 0;
  }
  if (message != kRunTask) return DefWindowProcW(window, message, wparam, lparam);
  auto* task = reinterpret_cast<std::function<void()>*>(lparam);
  if (GetWindowLongPtrW(window, GWLP_USERDATA) != kClosed) {
    run_guarded("a task for the user-interface thread", [&] { (*task)(); });
  }
  delete task;
  return 0;
}

}  // namespace vibrel::platform
