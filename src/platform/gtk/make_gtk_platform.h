#pragma once
// The gtk backend, for the executable and the real-engine tests, without
// exposing the toolkit's headers to them.

#include <memory>

#include "platform/platform.h"

namespace vibrel::platform {

std::unique_ptr<Platform> make_gtk_platform();

}  // namespace vibrel::platform
