/*
 * Writes the code as 0x and eight hex digits, then a colon and windows_error_text()'s wording for
 * the same value, taken as unsigned.
 */
#include "platform/win32/win32_hresult_text.h"

#include <cstdio>

#include "platform/win32/win32_hresult_text.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {

std::string hresult_text(HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string(code) + ": " + windows_error_text(static_cast<unsigned long>(result));
}

}  // namespace vibrel::platform
