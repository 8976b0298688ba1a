#pragma once
// Makes the process per-monitor DPI aware, falling back to the best mode the
// system offers. Failures are ignored: the process keeps the mode it has.

#include "platform/platform.h"

namespace vibrel {

// Once per process, however often the event loop is created.
void make_dpi_aware(platform::Platform& platform);

// The fallback chain itself, every time it is called.
void apply_dpi_awareness(platform::Platform& platform);

}  // namespace vibrel
