#pragma once
// The name diagnostics give the calling thread: "main" for the process's main
// thread, the name given to start_os_thread for threads started through it.
// The process itself is not renamed.

#include <string>

namespace vibrel::platform {

std::string current_thread_name();
void set_current_thread_name(std::string name);

}  // namespace vibrel::platform
