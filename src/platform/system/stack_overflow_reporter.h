#pragma once
// Reports a stack overflow of the calling thread before the process ends: an
// alternate signal stack lets the handler run although the thread's own stack
// is exhausted (it stands in for reserving a stack guarantee).

namespace vibrel::platform {

// Installs the handler for the calling thread. A fault outside the thread's
// stack guard area is left to the default action.
void install_stack_overflow_reporter() noexcept;

}  // namespace vibrel::platform
