// Reads a window of another process back as the user sees it: given a
// top-level window's exact title, prints each of its controls as
// "class: text" (UTF-8, one control per line; a text's own line feeds are
// written as \n). Exits 1 when no such window exists.

// clang-format off: the Windows headers below need the types windows.h declares.
#include "platform/win32/win32_windows.h"
// clang-format on

#include <shellapi.h>

#include <cstdio>
#include <string>

#include "win32_test_support.h"

namespace {

std::string utf8(const std::wstring& text) {
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv || argc != 2) return 2;
  HWND window = vibrel::test::find_window(L"", argv[1]);
  if (!window) return 1;
  for (const auto& control : vibrel::test::control_texts(window)) {
    std::string text;
    for (char c : utf8(control.text)) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("%s: %s\n", utf8(control.class_name).c_str(), text.c_str());
  }
  return 0;
}
