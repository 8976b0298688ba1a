/*
 * Writes the contents to a newly created temporary file, flushes and closes it, then moves it over
 * the target. Until that move the target is untouched, so a failure only has to delete the
 * temporary file and report the error.
 */
#include "platform/system/replace_file.h"

#include <windows.h>

#include <string>

#include "platform/utf8_path.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {
namespace {

Error failure(const char* what, const std::filesystem::path& path, DWORD error) {
  return Error{std::string(what) + " " + path_to_utf8(path) + ": " + windows_error_text(error)};
}

}  // namespace

std::expected<void, Error> replace_file(const std::filesystem::path& path,
                                        std::string_view contents) {
  // In the same folder, so that the move never crosses volumes; a name no
  // other writer picks, made new (never an existing file opened).
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  // The name joins process id, tick count and attempt number. Only a name that already exists is
  // tried again, and attempt 100 is the last, so at most 101 names are tried.
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = path.native() + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(attempt);
    file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && (::GetLastError() != ERROR_FILE_EXISTS || attempt == 100)) {
      return std::unexpected(failure("cannot create a file beside", path, ::GetLastError()));
    }
  }
  // Reads the error before the cleanup calls can replace it.
  auto give_up = [&](const char* what) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    ::DeleteFileW(temporary.c_str());
    return std::unexpected(failure(what, path, error));
  };
  for (std::size_t written = 0; written < contents.size();) {
    // WriteFile counts in a DWORD, so a larger size is split: 3 GiB goes out as three chunks of 1
    // GiB.
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(contents.size() - written, 1 << 30));
    DWORD n = 0;
    if (!::WriteFile(file, contents.data() + written, chunk, &n, nullptr)) {
      return give_up("cannot write");
    }
    written += n;
  }
  if (!::FlushFileBuffers(file)) return give_up("cannot write");
  ::CloseHandle(file);
  // The handle has to be closed by now: it was opened without sharing, which would block the move.
  if (!::MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    return std::unexpected(failure("cannot replace", path, error));
  }
  return {};
}

}  // namespace vibrel::platform
