#pragma once
// The one reaction to an error the program cannot continue after: one
// diagnostic on standard error (thread, place, message), then a fail-fast.
// Nothing is unwound, destroyed or cleaned up.

#include <source_location>
#include <string_view>

namespace vibrel {

[[noreturn]] void fatal_stop(std::string_view message,
                             std::source_location place = std::source_location::current()) noexcept;

}  // namespace vibrel
