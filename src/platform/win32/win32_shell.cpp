// The Windows shell: ShellExecuteExW for the hand-off, and
// SHOpenFolderAndSelectItems to show items selected in their folder.

// clang-format off: the Windows headers below need the types windows.h declares.
#include "platform/win32/win32_windows.h"
// clang-format on

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <type_traits>

#include "platform/system/utf16.h"
#include "platform/win32/win32_hresult_text.h"
#include "platform/win32/win32_platform.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {
namespace {

constexpr DWORD kNameSurrogateBit = 0x20000000;

struct ItemListDeleter {
  void operator()(PIDLIST_ABSOLUTE list) const noexcept { ::ILFree(list); }
};
using ItemList = std::unique_ptr<std::remove_pointer_t<PIDLIST_ABSOLUTE>, ItemListDeleter>;

ShellError last_error() {
  DWORD code = ::GetLastError();
  return ShellError{static_cast<int>(code), windows_error_text(code)};
}

std::expected<ItemList, ShellError> item_list(const std::string& path) {
  ItemList list(::ILCreateFromPathW(utf8_to_utf16(path).c_str()));
  if (!list) {
    DWORD code = ::GetLastError();
    return std::unexpected(
        ShellError{static_cast<int>(code), "Failed to convert path '" + path + "' to ITEMIDLIST"});
  }
  return list;
}

// A wide string the record can point at, or NULL when there is none.
const wchar_t* or_null(const std::optional<std::wstring>& text) {
  return text ? text->c_str() : nullptr;
}

std::optional<std::wstring> wide(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return utf8_to_utf16(*text);
}

std::expected<void, ShellError> execute(const ShellRequest& request) {
  auto verb = wide(request.verb);
  std::wstring file = utf8_to_utf16(request.file);
  auto parameters = wide(request.parameters);
  auto class_name = wide(request.class_name);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = 0;
  info.hwnd = nullptr;
  info.lpVerb = or_null(verb);
  info.lpFile = file.c_str();
  info.lpParameters = or_null(parameters);
  info.lpDirectory = nullptr;
  info.nShow = request.show;
  info.lpClass = or_null(class_name);  // set although fMask does not ask for it
  if (!::ShellExecuteExW(&info)) return std::unexpected(last_error());
  return {};
}

}  // namespace

PathKind Win32Platform::probe_path(const std::string& path) {
  // Opening the item follows links; the attributes are the target's.
  HANDLE file = ::CreateFileW(utf8_to_utf16(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return PathKind::NotFolder;
  FILE_ATTRIBUTE_TAG_INFO info{};
  BOOL read = ::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info);
  ::CloseHandle(file);
  if (!read || !(info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return PathKind::NotFolder;
  bool name_surrogate =
      (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && (info.ReparseTag & kNameSurrogateBit);
  return name_surrogate ? PathKind::NotFolder : PathKind::Folder;
}

std::expected<std::string, ShellError> Win32Platform::full_path(const std::string& path) {
  std::wstring relative = utf8_to_utf16(path);
  DWORD size = ::GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::unexpected(last_error());
  std::wstring absolute(size, L'\0');
  DWORD length = ::GetFullPathNameW(relative.c_str(), size, absolute.data(), nullptr);
  if (length == 0 || length >= size) return std::unexpected(last_error());
  absolute.resize(length);
  return utf16_to_utf8(absolute);
}

std::expected<void, ShellError> Win32Platform::open_folder_and_select_items(
    const std::string& folder, const std::vector<std::string>& items) {
  // Whatever thread this runs on needs COM; it is never balanced, as the
  // shell may keep using it after the call.
  (void)::CoInitialize(nullptr);
  auto folder_list = item_list(folder);
  if (!folder_list) return std::unexpected(folder_list.error());
  std::vector<ItemList> owned;
  std::vector<PCUITEMID_CHILD> selected;
  for (const auto& item : items) {
    auto list = item_list(item);
    if (!list) return std::unexpected(list.error());
    selected.push_back(list->get());
    owned.push_back(std::move(*list));
  }
  HRESULT result = ::SHOpenFolderAndSelectItems(
      folder_list->get(), static_cast<UINT>(selected.size()), selected.data(), 0);
  if (result != S_OK) {
    return std::unexpected(ShellError{static_cast<int>(result), hresult_text(result)});
  }
  return {};
}

// On the main thread the call is the hand-off of a navigation the engine is
// still asking about: the shell may show its own dialogs ("no program opens
// this address"), and modal UI inside an engine event is not supported. The
// navigation is cancelled first; the shell runs once the event loop is back
// in charge, and its failure has no one left to tell. Other threads (the
// launcher's commands) wait for it and hear how it went.
std::expected<void, ShellError> Win32Platform::shell_execute(const ShellRequest& request) {
  if (loop_ && ::GetCurrentThreadId() == main_thread_) {
    loop_->post([request] { (void)execute(request); });
    return {};
  }
  return execute(request);
}

}  // namespace vibrel::platform
