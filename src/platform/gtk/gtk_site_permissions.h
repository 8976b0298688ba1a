#pragma once
// Site permission requests of a web view of the gtk backend. The kinds a user
// is asked about go to the handler above the seam; its prompts appear as info
// bars in the prompt bar of the view's box. The rest keep the engine's own answer:
//   pointer lock       allowed (the page's Esc gives the pointer back)
//   device info        what enumerateDevices reveals; the engine lets a page
//                      that holds the camera or microphone see the devices
//   media key systems  refused: no content decryption module a service uses
//                      exists for this engine on Debian
//   media plugins      refused: pages do not install system packages
// The Permissions API (navigator.permissions.query) is answered from the same
// handler, so a page sees what was remembered.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>

#include "platform/site_permission_request.h"

namespace vibrel::platform {

struct SitePermissionHandlers {
  std::function<void(SitePermissionRequest)> requested;  // unset refuses every request
  std::function<std::optional<SitePermissionState>(const SitePermissionQuery&)> state;
};

// `view` sits in its view box already.
void handle_site_permission_requests(WebKitWebView* view, SitePermissionHandlers handlers);

}  // namespace vibrel::platform
