#pragma once
// Hands a URL or a file-system path to the desktop shell: the user's browser,
// mail program, file manager or whatever handler is registered for it.

#include <expected>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/shell_request.h"

namespace vibrel {

// With `program`, that program is started with `target` as its parameters.
// Without, a target naming a folder is shown in the file manager (directly
// first, then through the "explore" verb); anything else goes to its default
// handler. Blocks until the shell has answered; returns its error, if any.
std::expected<void, platform::ShellError> shell_open(platform::Platform& platform,
                                                     const std::string& target,
                                                     const std::optional<std::string>& program);

}  // namespace vibrel
