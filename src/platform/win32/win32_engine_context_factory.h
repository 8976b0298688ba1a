#pragma once
// Where this backend gets its engine context from: the WebView2 glue.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/engine_context.h"
#include "platform/engine_environment_options.h"
#include "platform/error.h"

namespace vibrel::platform {

std::expected<std::shared_ptr<EngineContext>, Error> create_webview2_engine_context(
    const std::optional<std::filesystem::path>& user_data_folder,
    const EngineEnvironmentOptions& options);

}  // namespace vibrel::platform
