#pragma once
// Whether the web engine's runtime is installed for this user. Asked once per
// process; the answer holds for the whole run.

#include "platform/platform.h"

namespace vibrel {

bool probe_runtime(platform::Platform& platform);

}  // namespace vibrel
