#pragma once
// Ends the process at once: no unwinding, no destructors, no exit handlers.
// Stands in for __fastfail(FAST_FAIL_FATAL_APP_EXIT).

namespace vibrel::platform {

[[noreturn]] void fail_fast() noexcept;

}  // namespace vibrel::platform
