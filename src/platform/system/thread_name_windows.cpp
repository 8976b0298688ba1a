/*
 * Keeps a thread's full name in thread-local storage and reads it back, with fallback_name
 * choosing between "main" and a placeholder for a thread that has set none. Setting a name also
 * passes it to the system where the call exists.
 */
#include "platform/system/thread_name.h"

#include <windows.h>

#include <optional>

#include "platform/system/utf16.h"

namespace vibrel::platform {
namespace {

thread_local std::optional<std::string> t_name;

// Static initialisation runs on the main thread.
const DWORD kMainThreadId = ::GetCurrentThreadId();

using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);

const char* fallback_name() noexcept {
  return ::GetCurrentThreadId() == kMainThreadId ? "main" : "<unnamed>";
}

}  // namespace

std::string current_thread_name() { return t_name ? *t_name : fallback_name(); }

void copy_current_thread_name(char* out, std::size_t capacity) noexcept {
  if (capacity == 0) return;
  const char* name = t_name ? t_name->c_str() : fallback_name();
  std::size_t i = 0;
  for (; name[i] != '\0' && i + 1 < capacity; ++i) out[i] = name[i];
  out[i] = '\0';
}

void set_current_thread_name(std::string name) {
  // Debuggers show the description; Windows before 10 (1607) has no such call.
  if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll")) {
    // Looked up at run time, so the program still starts where the export is absent.
    auto set_description = reinterpret_cast<SetThreadDescriptionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetThreadDescription")));
    if (set_description) set_description(::GetCurrentThread(), utf8_to_utf16(name).c_str());
  }
  // Moved last, since the conversion above still reads `name`.
  t_name = std::move(name);
}

}  // namespace vibrel::platform
