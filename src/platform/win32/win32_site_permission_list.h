#pragma once
// The user's list of remembered answers to sites' permission requests
// (site_permission_request.h), a modal window over the view's: one line per
// answer, "<site> — <subject>: Allowed" (or "Blocked"), with buttons that
// change the selected one to Allow or Block, or forget it ("Ask next time")
// so that the site is asked again, and Close. Esc and the close box close it
// as well. With nothing remembered it says so.

#include <functional>
#include <string>
#include <vector>

#include "platform/site_permission_request.h"
#include "platform/win32/win32_windows.h"

namespace vibrel::platform {

inline constexpr wchar_t kSitePermissionListClassName[] = L"VibrelSitePermissionList";

// The list's controls, by id; Close is IDCANCEL.
inline constexpr int kSitePermissionListLinesId = 100;
inline constexpr int kSitePermissionListAllowId = 101;
inline constexpr int kSitePermissionListBlockId = 102;
inline constexpr int kSitePermissionListForgetId = 103;

struct RememberedSitePermissionHandlers {
  std::function<std::vector<RememberedSitePermission>()> remembered;  // unset: the list is empty
  std::function<void(const std::string& id, RememberedChange)> change;
};

// The list's lines, one per answer, in the order given.
std::vector<std::string> site_permission_list_lines(
    const std::vector<RememberedSitePermission>& answers);

// Shows the list over `owner`, which is disabled meanwhile, and returns once
// it is closed; the thread's messages are dispatched meanwhile. After each
// change the list is read again from `handlers.remembered`.
void show_site_permission_list(HWND owner, const RememberedSitePermissionHandlers& handlers);

}  // namespace vibrel::platform
