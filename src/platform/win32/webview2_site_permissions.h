#pragma once
// Site permission requests of a web view of the win32 backend
// (PermissionRequested). The kinds a user is asked about go to the handler
// above the seam, named by the origin of the document that asks, and its
// prompts appear in a bar over the view (win32_site_permission_prompt.h). The
// engine's own answer is taken for nothing:
//   several downloads  allowed here: the view's download handling asks the
//                      user itself (webview2_downloads.h)
//   anything else      refused (sensors, file editing, local fonts, MIDI,
//                      window placement, kinds of later runtimes)
// The engine remembers none of the answers (SavesInProfile off): the
// program's own store does, and the engine would otherwise stop asking.
//
// A framed document's request is taken from its frame (FrameCreated, the
// frame's own PermissionRequested), whose address is the frame's; marked
// handled there, the view does not hear it again. Frames the runtime does not
// report, and runtimes without those interfaces, leave the request to the
// view's event, with the address the engine gives. An address without an
// origin of its own is named "null", and refused above the seam.
//
// The engine's deferral is held until the request is answered, and completed
// once, on the user-interface thread; a request dropped or still waiting when
// the view goes is refused.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/site_permission_request.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_ui_thread.h"

namespace vibrel::platform {

// The engine's kind in the program's terms; none for those it does not ask about.
std::optional<SitePermissionKind> site_permission_kind(COREWEBVIEW2_PERMISSION_KIND kind);

struct WebView2SitePermissionHandlers {
  std::function<void(SitePermissionRequest)> requested;  // unset refuses every request
  std::function<void()> page_changed;
};

class WebView2SitePermissions {
 public:
  // `host` gives the view's window, which the prompt sits in; `page` the
  // address of the page the view shows.
  WebView2SitePermissions(std::function<HWND()> host, std::function<std::string()> page,
                          WebView2SitePermissionHandlers handlers,
                          std::shared_ptr<UiThreadQueue> ui_thread);
  ~WebView2SitePermissions();
  WebView2SitePermissions(const WebView2SitePermissions&) = delete;
  WebView2SitePermissions& operator=(const WebView2SitePermissions&) = delete;

  // Takes the view's requests, and tells the handler each time the main
  // frame starts showing a new page, so that it withdraws what waits.
  HRESULT attach(ICoreWebView2* view, EventRegistrations& registrations);
  // The view's size changed: the prompt follows it.
  void place();
  // Refuses what waits and takes the prompt down (the view goes).
  void end();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vibrel::platform
