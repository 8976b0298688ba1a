#pragma once
// The options the engine's environment is created with, as the SDK's
// ICoreWebView2EnvironmentOptions object (all eight of its interfaces), made
// from our EngineEnvironmentOptions.

#include "platform/engine_environment_options.h"
#include "platform/win32/webview2_com.h"

namespace vibrel::platform {

ComPtr<ICoreWebView2EnvironmentOptions> make_webview2_environment_options(
    const EngineEnvironmentOptions& options);

}  // namespace vibrel::platform
