#pragma once
// The engine's own launch of an external scheme's handler
// (LaunchingExternalUriScheme), cancelled every time. The navigation judge
// hands every address it lets out to the desktop itself (win32_shell.cpp), so
// whatever the engine is about to launch on its own is an address the judge
// did not hand off. Without the interface that carries the event (an old
// runtime) nothing is attached.

#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

HRESULT attach_webview2_external_schemes(ICoreWebView2* view, EventRegistrations& registrations);

}  // namespace vibrel::platform
