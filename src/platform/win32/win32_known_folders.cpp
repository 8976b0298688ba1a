/*
 * Asks the shell for the path of a user folder and gives it as a filesystem path, or nothing on
 * failure; Win32Platform's lookup goes through the same function.
 */
#include "platform/win32/win32_known_folders.h"

// clang-format off: the Windows headers below need the types windows.h declares.
#include "platform/win32/win32_windows.h"
// clang-format on

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/win32_platform.h"

namespace vibrel::platform {

std::optional<std::filesystem::path> known_folder_path(KnownFolder folder) {
  const KNOWNFOLDERID& id =
      folder == KnownFolder::LocalAppData ? FOLDERID_LocalAppData : FOLDERID_Downloads;
  wchar_t* path = nullptr;
  // The shell allocates the string and the caller has to free it, on failure too; freeing null
  // does nothing.
  HRESULT result = ::SHGetKnownFolderPath(id, 0, nullptr, &path);
  std::optional<std::filesystem::path> out;
  if (SUCCEEDED(result) && path) out = std::filesystem::path(path);
  ::CoTaskMemFree(path);
  return out;
}

std::optional<std::filesystem::path> Win32Platform::local_app_data_folder() {
  return known_folder_path(KnownFolder::LocalAppData);
}

}  // namespace vibrel::platform
