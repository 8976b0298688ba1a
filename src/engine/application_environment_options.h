#pragma once
// The engine options every engine context of this application is started with.

#include <string>

#include "platform/engine_environment_options.h"

namespace vibrel {

// `language` is the user's display language as a locale name ("pt-PT").
platform::EngineEnvironmentOptions application_environment_options(std::string language);

// The engine's command-line arguments; they replace the engine's own list.
std::string browser_arguments();

}  // namespace vibrel
