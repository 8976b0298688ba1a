/*
 * Asks the system for the message of an error code and returns it on one trimmed end, as UTF-8
 * with the number appended.
 */
#include "platform/system/windows_error_text.h"

#include <windows.h>

#include "platform/system/utf16.h"

namespace vibrel::platform {

std::string windows_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // With no message found, code N gives "Unknown error. (os error N)".
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring(L"Unknown error.");
  // FORMAT_MESSAGE_ALLOCATE_BUFFER leaves the buffer to the caller, to be freed with LocalFree.
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return utf16_to_utf8(text) + " (os error " + std::to_string(code) + ")";
}

}  // namespace vibrel::platform
