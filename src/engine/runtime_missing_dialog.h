#pragma once
// The dialog shown when the web engine's runtime is missing, before the web
// view's creation fails. Its link opens the download address in the user's
// browser and leaves the dialog up. Its words name the engine the backend
// shows pages with.

#include "platform/platform.h"
#include "platform/task_dialog.h"

namespace vibrel {

// The words of the dialog for one engine: three paragraphs, the second
// ending in a link whose target and text are `download_address`.
struct RuntimeMissingTexts {
  const char* not_found;
  const char* download_lead;
  const char* download_address;
  const char* last_paragraph;
};

// WebView2 on Windows.
inline constexpr RuntimeMissingTexts kWebView2RuntimeMissing{
    "Could not find the WebView2 Runtime.",
    "Make sure it is installed or download it from ",
    "https://developer.microsoft.com/en-us/microsoft-edge/webview2/",
    "You may have it installed on another user account, but it is not available for this one.",
};

// WebKitGTK on Debian, where the engine comes as a system package; what a
// broken installation lacks is the programs the engine runs pages in.
inline constexpr RuntimeMissingTexts kWebKitGtkRuntimeMissing{
    "Could not find WebKitGTK 4.1.",
    "Make sure the package libwebkit2gtk-4.1-0 is installed or download it from ",
    "https://packages.debian.org/bookworm/libwebkit2gtk-4.1-0",
    "It may be installed only in part, without the programs it runs pages in; installing the "
    "package again repairs it.",
};

const RuntimeMissingTexts& runtime_missing_texts(platform::WebEngine engine);

platform::TaskDialog runtime_missing_dialog(platform::Platform& platform);

// Shows the dialog and returns once the user has dismissed it.
void show_runtime_missing_dialog(platform::Platform& platform);

}  // namespace vibrel
