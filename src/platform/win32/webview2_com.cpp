/*
 * Text crosses between UTF-8 and UTF-16 in two Win32 calls each way, one to measure and one to
 * fill a string of that size.
 */
#include "platform/win32/webview2_com.h"

#include <cstdio>

namespace vibrel::platform {

std::wstring to_wide(std::string_view text) {
  // The Win32 call treats a zero length as an error.
  if (text.empty()) return {};
  // The explicit length keeps a terminator out of the count: "é", two bytes, gives 1. With no
  // flags, malformed bytes become U+FFFD.
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::string take_co_string(LPWSTR text) {
  // A wstring_view must not be built from null.
  if (!text) return {};
  std::string out = to_utf8(text);
  CoTaskMemFree(text);
  return out;
}

std::string engine_code_text(HRESULT result) {
  // "0x", eight digits and the terminator take 11.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

}  // namespace vibrel::platform
