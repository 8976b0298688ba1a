#pragma once
// The engine's browser process ending (a crash, or ended from outside). Every
// process of the environment goes with it, and each view made in it stays
// blank for good: the view must be made again, in an environment made again.
// ProcessFailed says so first, with COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED
// (webview2_process_failed.h); the environment's BrowserProcessExited follows
// once all of its processes have ended, and only then can a new environment
// use the same user-data folder. A runtime without that event
// (ICoreWebView2Environment5) is taken at its ProcessFailed.

#include <functional>

#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// Whether `environment` reports the end of its processes (BrowserProcessExited).
bool webview2_reports_browser_exit(ICoreWebView2Environment* environment);

// Calls `exited` when the browser process of `environment` and all the
// processes it started have ended; nothing on a runtime that does not say.
HRESULT attach_webview2_browser_exit(ICoreWebView2Environment* environment,
                                     std::function<void()> exited,
                                     EventRegistrations& registrations);

}  // namespace vibrel::platform
