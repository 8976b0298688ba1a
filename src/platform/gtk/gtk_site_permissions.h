#pragma once
// Site permission requests of a web view of the gtk backend. The kinds a user
// is asked about go to the handler above the seam; its prompts appear as info
// bars in the prompt bar of the view's box. The rest keep the engine's own answer:
//   pointer lock       allowed (the page's Esc gives the pointer back; a
//                      notice names the site: gtk_full_screen_notice.h)
//   device info        what enumerateDevices reveals; the engine lets a page
//                      that holds the camera or microphone see the devices
//   media key systems  refused: no content decryption module a service uses
//                      exists for this engine on Debian
//   media plugins      refused: pages do not install system packages
// The Permissions API (navigator.permissions.query) is answered from the same
// handler, so a page sees what was remembered.
//
// A prompt never takes the keyboard from the page: F6 (the browser action
// "focus-prompt") moves the focus to its Block button and back. Its buttons
// stay greyed out, and it answers nothing, for kPromptAnswerDelay after it
// appears or moves. When the main frame shows a new page, or the page's
// process ends, the handler is told (`page_changed`) and withdraws what waits.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>

#include "platform/site_permission_request.h"

namespace vibrel::platform {

struct SitePermissionHandlers {
  std::function<void(SitePermissionRequest)> requested;  // unset refuses every request
  std::function<std::optional<SitePermissionState>(const SitePermissionQuery&)> state;
  std::function<void()> page_changed;
};

// `view` sits in its view box and has its browser keys already.
void handle_site_permission_requests(WebKitWebView* view, SitePermissionHandlers handlers);

}  // namespace vibrel::platform
