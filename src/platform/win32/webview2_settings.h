#pragma once
// The per-web-view settings and the profile's preferred colour scheme, put
// to the engine. A property whose interface the installed runtime does not
// have is skipped; a call on an interface it has that fails is an error.

#include <expected>

#include "platform/error.h"
#include "platform/theme.h"
#include "platform/web_view_settings.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

std::expected<void, Error> apply_webview2_settings(ICoreWebView2Settings* settings,
                                                   const WebViewSettings& wanted);

std::expected<void, Error> apply_webview2_color_scheme(ICoreWebView2* view, Theme theme);

}  // namespace vibrel::platform
