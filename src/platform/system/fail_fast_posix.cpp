/*
 * Ends the process through abort, which raises SIGABRT.
 */
#include "platform/system/fail_fast.h"

#include <cstdlib>

namespace vibrel::platform {

void fail_fast() noexcept { std::abort(); }

}  // namespace vibrel::platform
