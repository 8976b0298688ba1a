// Stands in for the desktop's handler of an address in the tests: registered
// in the Wine prefix for a scheme, it appends what it was given (the
// arguments after the first) as one line to the file named by its first
// argument, and ends.

// clang-format off: the Windows headers below need the types windows.h declares.
#include "platform/win32/win32_windows.h"
// clang-format on

#include <shellapi.h>

#include <cstdio>
#include <string>

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 2;
  std::wstring given;
  for (int i = 2; i < argc; ++i) given += (i > 2 ? L" " : L"") + std::wstring(argv[i]);
  FILE* file = _wfopen(argv[1], L"ab");
  if (!file) return 1;
  int size = ::WideCharToMultiByte(CP_UTF8, 0, given.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, given.c_str(), -1, text.data(), size, nullptr, nullptr);
  std::fprintf(file, "%s\n", text.c_str());
  std::fclose(file);
  return 0;
}
