#pragma once
// WebView2Loader.dll, loaded at run time from the executable's own folder and
// never linked: a machine where the file is missing still starts the program,
// which then meets the missing-runtime road like a machine without the
// runtime. The module stays loaded for the rest of the process.

#include <expected>

#include "platform/error.h"
#include "platform/win32/win32_windows.h"

struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

namespace vibrel::platform {

inline constexpr wchar_t kWebView2LoaderFileName[] = L"WebView2Loader.dll";

// The two entry points the program uses, with the SDK's own signatures.
struct WebView2Loader {
  HRESULT(STDAPICALLTYPE* get_available_browser_version_string)
  (PCWSTR browser_executable_folder, LPWSTR* version_info) = nullptr;
  HRESULT(STDAPICALLTYPE* create_environment_with_options)
  (PCWSTR browser_executable_folder, PCWSTR user_data_folder,
   ICoreWebView2EnvironmentOptions* options,
   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) = nullptr;
};

// Loads the DLL beside the executable (only there: neither the working
// folder nor PATH is searched) and looks both entry points up. Cheap after
// the first call.
std::expected<WebView2Loader, Error> load_webview2_loader();

}  // namespace vibrel::platform
