/*
 * Brings the engine's notification permissions in line with the program's by sending just the
 * differences between two sets of answers. New allowed and blocked origins are set first, then
 * origins absent from both new lists are reset. The calls finish asynchronously, and a failure is
 * written to stderr without stopping the rest.
 */
#include "platform/win32/webview2_notification_permissions.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vibrel::platform {
namespace {

bool holds(const std::vector<std::string>& origins, const std::string& origin) {
  return std::find(origins.begin(), origins.end(), origin) != origins.end();
}

void set_state(ICoreWebView2Profile4* profile, const std::string& origin,
               COREWEBVIEW2_PERMISSION_STATE state) {
  // The origin is captured by value because the engine may report the result after this function
  // has returned.
  auto done = make_handler<ICoreWebView2SetPermissionStateCompletedHandler>(
      IID_ICoreWebView2SetPermissionStateCompletedHandler, [origin](HRESULT result) {
        if (FAILED(result)) {
          std::fprintf(stderr,
                       "vibrel: the engine did not take the notification answer for %s: %s\n",
                       origin.c_str(), engine_code_text(result).c_str());
        }
        return S_OK;
      });
  HRESULT result = profile->SetPermissionState(COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS,
                                               to_wide(origin).c_str(), state, done.Get());
  // A refusal of the call itself is reported here; a failure found later reaches the handler
  // above.
  if (FAILED(result)) {
    std::fprintf(stderr, "vibrel: cannot give the engine the notification answer for %s: %s\n",
                 origin.c_str(), engine_code_text(result).c_str());
  }
}

}  // namespace

void apply_webview2_notification_permissions(ICoreWebView2* view,
                                             const NotificationPermissions& before,
                                             const NotificationPermissions& now) {
  auto view13 = query<ICoreWebView2_13>(view, IID_ICoreWebView2_13);
  if (!view13) return;
  ComPtr<ICoreWebView2Profile> profile;
  if (FAILED(view13->get_Profile(&profile)) || !profile) return;
  auto profile4 = query<ICoreWebView2Profile4>(profile.Get(), IID_ICoreWebView2Profile4);
  if (!profile4) return;
  for (const std::string& origin : now.allowed) {
    if (!holds(before.allowed, origin)) {
      set_state(profile4.Get(), origin, COREWEBVIEW2_PERMISSION_STATE_ALLOW);
    }
  }
  for (const std::string& origin : now.blocked) {
    if (!holds(before.blocked, origin)) {
      set_state(profile4.Get(), origin, COREWEBVIEW2_PERMISSION_STATE_DENY);
    }
  }
  // An origin that only changed sides must not be reset. If a site was in before.allowed and is
  // now in now.blocked, the loop above has sent DENY and this one skips it; if it is in neither
  // new list, it gets DEFAULT.
  for (const auto* list : {&before.allowed, &before.blocked}) {
    for (const std::string& origin : *list) {
      if (!holds(now.allowed, origin) && !holds(now.blocked, origin)) {
        set_state(profile4.Get(), origin, COREWEBVIEW2_PERMISSION_STATE_DEFAULT);
      }
    }
  }
}

}  // namespace vibrel::platform
