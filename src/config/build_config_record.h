#pragma once

#include "config/config_record.h"
#include "platform/platform.h"

namespace vibrel {

// Fills the record from the program's constants, loads the default window icon
// and attaches the permission tables. Reads no file; fails only by running out
// of memory, which ends the process.
ConfigRecord build_config_record(platform::Platform& platform, AssetTable assets);

}  // namespace vibrel
