#pragma once
// The user's list of remembered answers to sites' permission requests, where
// each can be changed to Allow or Block, or forgotten ("Ask next time") so
// that the site is asked again. Ctrl+I (the browser action
// "site-permissions") opens it, and so does an item of the page's context
// menu while there is something in it. One list per view; opening it again
// brings the open one to the front.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/site_permission_request.h"

namespace vibrel::platform {

struct SitePermissionListHandlers {
  std::function<std::vector<RememberedSitePermission>()> remembered;  // unset: the list is empty
  std::function<void(const std::string& id, RememberedChange)> change;
};

// `view` has its browser keys already.
void attach_site_permission_list(WebKitWebView* view, SitePermissionListHandlers handlers);

}  // namespace vibrel::platform
