/*
 * Makes the first launch the primary through a named mutex and turns each later launch into a
 * message to it. claim_win32_instance decides by whether the mutex already existed: the first
 * launch keeps it in a Claim, whose window then listens, and a later one closes its handle and
 * goes through hand_over. The two sides meet by window class and by a window title made from the
 * application id. Requests arrive in the window procedure, so the primary's thread has to dispatch
 * messages.
 */
#include "platform/win32/win32_instance.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/system/utf16.h"
#include "platform/win32/win32_guard.h"
#include "platform/win32/win32_windows.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {
namespace {

constexpr wchar_t kInstanceClass[] = L"VibrelInstance";
constexpr UINT kWindowRequested = WM_APP + 1;
// A later launch that starts while the first is still making its window
// waits this long for it.
constexpr auto kFindWindowFor = std::chrono::seconds(5);
constexpr UINT kAskTimeoutMs = 5000;

class Claim final : public Win32InstanceClaim {
 public:
  Claim(HANDLE mutex, std::function<void()> window_requested)
      : mutex_(mutex), window_requested_(std::move(window_requested)) {}
  ~Claim() override {
    // The window goes before the mutex: with the mutex closed first, a new launch could become
    // primary while this window could still be found.
    if (window_) ::DestroyWindow(window_);
    ::CloseHandle(mutex_);
  }

  std::expected<void, Error> listen(const std::wstring& name) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The class may already be registered in this process, and registering it twice would fail.
    if (!::GetClassInfoExW(instance, kInstanceClass, &window_class)) {
      window_class = {};
      window_class.cbSize = sizeof window_class;
      window_class.lpfnWndProc = &Claim::procedure;
      window_class.hInstance = instance;
      window_class.lpszClassName = kInstanceClass;
      if (!::RegisterClassExW(&window_class)) return failure("cannot register the instance window");
    }
    window_ = ::CreateWindowExW(0, kInstanceClass, name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, instance, nullptr);
    if (!window_) return failure("cannot make the instance window");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return {};
  }

 private:
  static std::unexpected<Error> failure(const char* what) {
    return std::unexpected(Error{std::string(what) + ": " + windows_error_text(::GetLastError())});
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kWindowRequested) return ::DefWindowProcW(window, message, wparam, lparam);
    auto* self = reinterpret_cast<Claim*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->window_requested_) guarded("a later launch", self->window_requested_);
    return 0;
  }

  HANDLE mutex_;
  HWND window_ = nullptr;
  std::function<void()> window_requested_;
};

// Lets the running instance come to the front and asks it for its window.
void hand_over(const std::wstring& name) {
  const auto give_up = std::chrono::steady_clock::now() + kFindWindowFor;
  HWND running = nullptr;
  // Looks at least once, then about every 50 ms for up to 5 seconds, roughly 100 tries.
  while (!(running = ::FindWindowExW(HWND_MESSAGE, nullptr, kInstanceClass, name.c_str())) &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!running) return;  // it is going away: this launch still opens nothing
  DWORD process = 0;
  ::GetWindowThreadProcessId(running, &process);
  // Has to come before the message: the primary's handler runs while the send below waits, and by
  // then it needs the right to take the foreground.
  if (process) ::AllowSetForegroundWindow(process);
  // The wait ends after 5000 ms, or sooner if the primary hangs, and the answer is not used.
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(running, kWindowRequested, 0, 0, SMTO_ABORTIFHUNG, kAskTimeoutMs, &ignored);
}

}  // namespace

std::expected<Win32Instance, Error> claim_win32_instance(const std::string& application_id,
                                                         std::function<void()> window_requested) {
  const std::wstring name = utf8_to_utf16(application_id);
  // The session's namespace: one instance per user session.
  const std::wstring mutex_name = L"Local\\" + name + L".instance";
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutex_name.c_str());
  if (!mutex) {
    return std::unexpected(
        Error{"cannot claim the running instance: " + windows_error_text(::GetLastError())});
  }
  // CreateMutexW also succeeds for an existing name; only the last error tells the two apart, so
  // it is read before another call can change it.
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    hand_over(name);
    return Win32Instance{InstanceRole::HandedOver, nullptr};
  }
  auto claim = std::make_unique<Claim>(mutex, std::move(window_requested));
  // On failure the claim is destroyed on return, which closes the mutex and gives up this launch's
  // hold on the name.
  if (auto listening = claim->listen(name); !listening) return std::unexpected(listening.error());
  return Win32Instance{InstanceRole::Primary, std::move(claim)};
}

}  // namespace vibrel::platform
