/*
 * Turns posted tasks, timers and quit requests into messages to one hidden window, which run()
 * dispatches on the thread that created the loop. post() queues a task under mutex_ and sends
 * kRunPosted, whose handler run_posted() takes the whole queue. Timers live in timers_, keyed by
 * id, until they fire or their LoopTimer is dropped. Tasks run through guarded(), so an exception
 * ends the task but not the loop. run_in_thread_pool() stands apart and uses none of this state.
 */
#include "platform/win32/win32_event_loop.h"

#include <utility>

#include "platform/system/utf16.h"
#include "platform/win32/win32_guard.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {
namespace {

constexpr wchar_t kWakeUpClass[] = L"VibrelEventLoop";
constexpr UINT kRunPosted = WM_APP + 1;
constexpr UINT kQuit = WM_APP + 2;

// Takes over the function allocated in run_in_thread_pool() and frees it after the run, even if
// the work throws.
void CALLBACK pooled(PTP_CALLBACK_INSTANCE, void* context) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(context));
  guarded("a background task", *work);
}

}  // namespace

// Dropping this object cancels a timer that hasn't fired. It refers to the loop, so it must be
// dropped before the loop is destroyed.
class Win32EventLoop::LoopTimer final : public Timer {
 public:
  LoopTimer(Win32EventLoop& loop, UINT_PTR id) : loop_(loop), id_(id) {}
  ~LoopTimer() override {
    // Gone already when it has fired.
    if (loop_.timers_.erase(id_) > 0) ::KillTimer(loop_.window_, id_);
  }

 private:
  Win32EventLoop& loop_;
  UINT_PTR id_;
};

std::expected<std::unique_ptr<Win32EventLoop>, Error> Win32EventLoop::create() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &Win32EventLoop::procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = kWakeUpClass;
  // The class outlives any one loop, so finding it registered already is no error.
  if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return std::unexpected(Error{"cannot register the event loop's window class: " +
                                 windows_error_text(::GetLastError())});
  }
  HWND window = ::CreateWindowExW(0, kWakeUpClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, nullptr);
  if (!window) {
    return std::unexpected(Error{"cannot create the event loop's wake-up window: " +
                                 windows_error_text(::GetLastError())});
  }
  // The window exists before the loop does, so its creation messages find no user data and take
  // the default path in procedure().
  std::unique_ptr<Win32EventLoop> loop(new Win32EventLoop(window));
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(loop.get()));
  return loop;
}

Win32EventLoop::Win32EventLoop(HWND window) : window_(window), thread_id_(::GetCurrentThreadId()) {}

Win32EventLoop::~Win32EventLoop() {
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  ::DestroyWindow(window_);
}

int Win32EventLoop::run(std::function<void()> ready) {
  // Queued rather than called here, so that it runs inside the message loop and may itself call
  // quit().
  post(std::move(ready));
  MSG message;
  for (;;) {
    // With no window given, this fetches the messages of all the thread's windows, not just the
    // wake-up window's.
    BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) break;  // WM_QUIT
    if (got == -1) return -1;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return exit_code_;
}

void Win32EventLoop::post(std::function<void()> task) {
  {
    // The task is queued before the message is sent, so the handler can't come too early. A
    // message whose task went with an earlier batch finds an empty queue and does nothing.
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  ::PostMessageW(window_, kRunPosted, 0, 0);
}

void Win32EventLoop::quit(int exit_code) {
  // WM_QUIT belongs to the main thread's queue; from elsewhere it goes there
  // through the wake-up window.
  ::PostMessageW(window_, kQuit, static_cast<WPARAM>(exit_code), 0);
}

std::unique_ptr<Timer> Win32EventLoop::start_timer(std::chrono::milliseconds delay,
                                                   std::function<void()> task) {
  // Ids count up and aren't reused, so a LoopTimer kept after firing can't cancel a later timer.
  UINT_PTR id = next_timer_id_++;
  timers_[id] = std::move(task);
  auto count = delay.count() < 0 ? 0 : delay.count();
  ::SetTimer(window_, id, static_cast<UINT>(count), nullptr);
  return std::make_unique<LoopTimer>(*this, id);
}

void Win32EventLoop::run_posted() {
  // One task per message would let a flood starve input; take what is there
  // now and leave what those tasks post to the next message.
  std::deque<std::function<void()>> tasks;
  {
    // The lock covers only the swap. Were it held while tasks run, a task calling post() would
    // lock mutex_ twice on one thread.
    std::lock_guard lock(mutex_);
    tasks.swap(posted_);
  }
  for (auto& task : tasks) guarded("a main-thread task", task);
}

// A Windows timer repeats until killed, so this makes it fire once. A WM_TIMER already in the
// queue when its timer was dropped finds no entry and is ignored.
void Win32EventLoop::fire(UINT_PTR id) {
  ::KillTimer(window_, id);
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  // The task may drop its timer; it runs from a moved-out copy.
  std::function<void()> task = std::move(found->second);
  timers_.erase(found);
  guarded("a timer", task);
}

LRESULT CALLBACK Win32EventLoop::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  auto* loop = reinterpret_cast<Win32EventLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (loop) {
    switch (message) {
      case kRunPosted:
        loop->run_posted();
        return 0;
      case kQuit:
        // run() returns this member, not the value carried by WM_QUIT.
        loop->exit_code_ = static_cast<int>(wparam);
        ::PostQuitMessage(static_cast<int>(wparam));
        return 0;
      case WM_TIMER:
        loop->fire(wparam);
        return 0;
      default:
        break;
    }
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// The function is moved to the heap because it must outlive this call; whichever callback runs it
// frees it.
void run_in_thread_pool(std::function<void()> work) {
  auto* context = new std::function<void()>(std::move(work));
  if (!::TrySubmitThreadpoolCallback(pooled, context, nullptr)) {
    // The pool refused (out of resources): run it on a thread of its own so
    // that nothing waits for an answer forever.
    std::unique_ptr<std::function<void()>> owned(context);
    HANDLE thread = ::CreateThread(
        nullptr, 0,
        [](void* arg) -> DWORD {
          std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(arg));
          guarded("a background task", *job);
          return 0;
        },
        owned.get(), 0, nullptr);
    // The thread owns the work once it has started. release() only forgets the pointer, so it
    // doesn't matter if the thread has freed the work by then. Closing the handle doesn't stop the
    // thread.
    if (thread) {
      owned.release();
      ::CloseHandle(thread);
    }
  }
}

}  // namespace vibrel::platform
