#include "platform/win32/webview2_site_permission_list.h"

#include <utility>

namespace vibrel::platform {
namespace {

// GetKeyState sets the high bit of its SHORT while the key is down, so a held key reads as
// negative; the toggle bit does not count.
bool held(int key) { return GetKeyState(key) < 0; }

// Ctrl+I pressed, without Alt or Shift. The engine reports the modifiers
// through the thread's key state, as the key's own message would.
bool opens_the_list(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  COREWEBVIEW2_KEY_EVENT_KIND kind{};
  UINT key = 0;
  if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key))) return false;
  return kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN && key == 'I' && held(VK_CONTROL) &&
         !held(VK_MENU) && !held(VK_SHIFT);
}

}  // namespace

struct WebView2SitePermissionList::State {
  std::function<HWND()> owner;
  RememberedSitePermissionHandlers handlers;
  std::shared_ptr<UiThreadQueue> ui_thread;
  // From the key until the list is closed.
  bool open = false;
};

WebView2SitePermissionList::WebView2SitePermissionList(std::function<HWND()> owner,
                                                       RememberedSitePermissionHandlers handlers,
                                                       std::shared_ptr<UiThreadQueue> ui_thread)
    : state_(std::make_shared<State>()) {
  state_->owner = std::move(owner);
  state_->handlers = std::move(handlers);
  state_->ui_thread = std::move(ui_thread);
}

HRESULT WebView2SitePermissionList::attach(ICoreWebView2Controller* controller,
                                           EventRegistrations& registrations) {
  std::weak_ptr<State> weak = state_;
  auto pressed = make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler>(
      IID_ICoreWebView2AcceleratorKeyPressedEventHandler,
      [weak](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        if (!opens_the_list(args)) return S_OK;
        // Before the state is looked at, so the key is kept from the page even while a list is
        // open or once the owner is gone.
        HRESULT result = args->put_Handled(TRUE);
        auto state = weak.lock();
        if (!state || state->open) return result;
        state->open = true;
        state->ui_thread->post([weak] {
          HWND owner = nullptr;
          RememberedSitePermissionHandlers handlers;
          {
            auto state = weak.lock();
            if (!state) return;
            owner = state->owner ? state->owner() : nullptr;
            handlers = state->handlers;
          }
          // Not held while the list is open: the view may go meanwhile.
          run_guarded("the site permission list",
                      [&] { show_site_permission_list(owner, handlers); });
          // Locked afresh: the state may have been destroyed while the list was up, and then there
          // is no flag to clear.
          if (auto state = weak.lock()) state->open = false;
        });
        return result;
      });
  return registrations.add<ICoreWebView2Controller>(
      controller, &ICoreWebView2Controller::add_AcceleratorKeyPressed,
      &ICoreWebView2Controller::remove_AcceleratorKeyPressed, pressed);
}

}  // namespace vibrel::platform
