#include "platform/system/download_name_probe.h"

#include <windows.h>

#include "platform/system/utf16.h"

namespace vibrel::platform {
namespace {

// Windows' limit on one name of a path, in UTF-16 code units.
constexpr std::size_t kMaxNameUnits = 255;

}  // namespace

NameState probe_download_path(const std::string& path) {
  const std::wstring wide = utf8_to_utf16(path);
  const auto name_start = wide.find_last_of(L"\\/");
  const std::size_t name_length =
      wide.size() - (name_start == std::wstring::npos ? 0 : name_start + 1);
  if (name_length > kMaxNameUnits) return NameState::Unusable;
  // The attributes of the name itself: a link is there even when what it
  // points to is not.
  if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return NameState::Taken;
  // Only "no such file" leaves the name free; a folder on the way that is
  // missing or is a file (ERROR_PATH_NOT_FOUND) does not.
  return ::GetLastError() == ERROR_FILE_NOT_FOUND ? NameState::Free : NameState::Unusable;
}

}  // namespace vibrel::platform
