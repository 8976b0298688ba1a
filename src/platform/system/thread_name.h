#pragma once
// The name diagnostics give the calling thread: "main" for the process's main
// thread, the name given to start_os_thread for threads started through it.
// The process itself is not renamed.

#include <cstddef>
#include <string>

namespace vibrel::platform {

std::string current_thread_name();
// The same name copied into `out` (NUL-terminated, truncated to fit) without
// allocating, for reports made when memory or stack has run out.
void copy_current_thread_name(char* out, std::size_t capacity) noexcept;
void set_current_thread_name(std::string name);

}  // namespace vibrel::platform
