#pragma once
// Files dragged onto the view are not the page's: the engine is told to take
// no drops from outside (AllowExternalDrop), so the page neither navigates to
// a dropped file nor sees it, while drag and drop inside the page keeps
// working. The engine's own windows are left alone. The host window takes
// what reaches it, turning each drag into events (entered, over, dropped with
// the file paths, left) for the view's drag handler, as far as it can: a host
// that cannot take drops makes no view fail.

#include <functional>

#include "platform/web_view.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

// The host's drop target for `window`; positions are given in its client area.
ComPtr<IDropTarget> make_webview2_drop_target(HWND window,
                                              std::function<void(const DragEvent&)> drag);

// Puts the host's drop target on `host`, where it can, and takes it away
// again with the other registrations.
void attach_webview2_drops(HWND host, std::function<void(const DragEvent&)> drag,
                           EventRegistrations& registrations);

}  // namespace vibrel::platform
