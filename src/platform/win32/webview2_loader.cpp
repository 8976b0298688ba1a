/*
 * Finds WebView2Loader.dll beside the running executable, loads it by full path and fills a table
 * of two function pointers. Each failure comes back as an Error text for the caller, so a returned
 * WebView2Loader has both pointers set.
 */
#include "platform/win32/webview2_loader.h"

#include <string>

#include "platform/system/executable_path.h"
#include "platform/system/utf16.h"
#include "platform/system/windows_error_text.h"

namespace vibrel::platform {

std::expected<WebView2Loader, Error> load_webview2_loader() {
  auto executable = executable_path();
  if (!executable) return std::unexpected(Error{"cannot find the executable's own file"});
  // With the program at C:\App\x.exe this gives C:\App\WebView2Loader.dll.
  std::filesystem::path file = executable->parent_path() / kWebView2LoaderFileName;
  // The absolute path, with the DLL's own dependencies taken from its folder
  // and System32 only.
  HMODULE module = ::LoadLibraryExW(
      file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) {
    // Read before the message is built, since the calls that build it may overwrite the thread's
    // last error.
    DWORD error = ::GetLastError();
    return std::unexpected(
        Error{"cannot load " + utf16_to_utf8(file.native()) + ": " + windows_error_text(error)});
  }
  WebView2Loader loader;
  loader.get_available_browser_version_string =
      reinterpret_cast<decltype(loader.get_available_browser_version_string)>(
          reinterpret_cast<void*>(
              ::GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
  loader.create_environment_with_options =
      reinterpret_cast<decltype(loader.create_environment_with_options)>(reinterpret_cast<void*>(
          ::GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
  // GetProcAddress gives null for a name the DLL does not export; one missing name refuses the
  // whole table.
  if (!loader.get_available_browser_version_string || !loader.create_environment_with_options) {
    return std::unexpected(
        Error{utf16_to_utf8(file.native()) + " lacks the WebView2 entry points"});
  }
  return loader;
}

}  // namespace vibrel::platform
