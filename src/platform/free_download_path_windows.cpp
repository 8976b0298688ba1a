#include "platform/free_download_path.h"

#include <windows.h>

#include "platform/utf16.h"

namespace vibrel::platform {

NameState probe_download_path(const std::string& path) {
  // The attributes of the name itself: a link is there even when what it
  // points to is not.
  if (::GetFileAttributesW(utf8_to_utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
    return NameState::Taken;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NameState::Free
                                                                        : NameState::Unusable;
}

}  // namespace vibrel::platform
