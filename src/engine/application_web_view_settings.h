#pragma once
// The engine settings every web view of this application receives.

#include "platform/web_view_settings.h"

namespace vibrel {

platform::WebViewSettings application_web_view_settings();

}  // namespace vibrel
