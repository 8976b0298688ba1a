#pragma once
// One request to the desktop shell to open something, as data. On Windows each
// field is the SHELLEXECUTEINFOW field of the same meaning (cbSize 112, fMask 0,
// no hwnd, no directory); on Linux the gtk backend maps it onto GIO and an
// argument vector. Strings travel unquoted and unescaped.

#include <optional>
#include <string>

namespace vibrel::platform {

struct ShellRequest {
  std::optional<std::string> verb;        // none: the item's default verb; "explore" for a folder
  std::string file;                       // the target, or the program when one is named
  std::optional<std::string> parameters;  // the target when a program is named
  int show = 1;                           // SW_SHOWNORMAL
  std::optional<std::string> class_name;  // "folder" for the folder fallback

  friend bool operator==(const ShellRequest&, const ShellRequest&) = default;
};

// An operating-system error from the shell: its code and its text.
struct ShellError {
  int code = 0;
  std::string message;

  friend bool operator==(const ShellError&, const ShellError&) = default;
};

}  // namespace vibrel::platform
