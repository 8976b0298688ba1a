#pragma once
// The module the engine loads into each of its web processes
// (web_extension/web_extension.cpp), and what the UI process hears from it.

#include <webkit2/webkit2.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/web_view.h"

namespace vibrel::platform {

// Where the module is: beside the build's own output when the executable runs
// from the build tree, else in lib/vibrel/web-extensions next to the
// installation's bin folder.
std::filesystem::path web_extension_folder();

// Tells `context` to load the module into its web processes, and to fail the
// stand-in loads of the navigations it refuses. Fails when the module is
// missing: without it the window would show any site it is sent to.
std::expected<void, Error> attach_web_extension(WebKitWebContext* context);

// Whether the module decides navigations to `uri` (those that become network
// requests); the view's navigation event still has to judge every other one.
bool decided_in_web_process(const char* uri);

// Whether `uri` is the stand-in load of a navigation the module refused: it
// goes no further, and no handler hears of it (the module has reported it).
bool is_refused_navigation(const char* uri);

// The navigation the module refused, when `message` is its report of one.
std::optional<NavigationRequest> refused_navigation(WebKitUserMessage* message);

}  // namespace vibrel::platform
