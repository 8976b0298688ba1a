#pragma once

#include <memory>

#include "platform/platform.h"

namespace vibrel::platform {

// The Win32 + WebView2 backend.
std::unique_ptr<Platform> make_win32_platform();

// Done first on the process's main thread, before anything else runs: names
// it "main" (SetThreadDescription, where Windows has it) and reserves stack
// for reporting an overflow of it (SetThreadStackGuarantee).
void prepare_main_thread();

}  // namespace vibrel::platform
