#pragma once
// A POSIX thread with an explicit stack size and a name, shared by the backends.

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace vibrel::platform {

std::expected<std::unique_ptr<ThreadHandle>, Error> start_os_thread(std::string name,
                                                                    std::size_t stack_size,
                                                                    std::function<void()> body);

}  // namespace vibrel::platform
