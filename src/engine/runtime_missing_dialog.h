#pragma once
// The dialog shown when the web engine's runtime is missing, before the web
// view's creation fails. Its link opens the download address in the user's
// browser and leaves the dialog up.

#include "platform/platform.h"
#include "platform/task_dialog.h"

namespace vibrel {

// The address the dialog links to: where the engine can be obtained.
inline constexpr const char* kRuntimeDownloadAddress =
    "https://packages.debian.org/bookworm/libwebkit2gtk-4.1-0";

platform::TaskDialog runtime_missing_dialog(platform::Platform& platform);

// Shows the dialog and returns once the user has dismissed it.
void show_runtime_missing_dialog(platform::Platform& platform);

}  // namespace vibrel
