#pragma once
// Files dragged onto the view are the host's, not the engine's: the engine's
// own drop targets on the host window and the windows inside it are revoked
// and replaced by the host's, which turns each drag into events (entered,
// over, dropped with the file paths, left) for the view's drag handler and
// reports every drag as handled. The page neither navigates to a dropped file
// nor sees it.

#include <functional>

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// The host's drop target for `window`; positions are given in its client area.
ComPtr<IDropTarget> make_webview2_drop_target(HWND window,
                                              std::function<void(const DragEvent&)> drag);

// Puts the host's drop target on `host` and every window inside it, and takes
// it away again with the other registrations.
HRESULT attach_webview2_drops(HWND host, std::function<void(const DragEvent&)> drag,
                              EventRegistrations& registrations);

}  // namespace vibrel::platform
