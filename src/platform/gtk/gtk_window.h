/*
 * Creates a GTK window that the caller owns through the Window interface.
 */
#pragma once

#include <memory>

#include "platform/window.h"

namespace vibrel::platform {

std::expected<std::unique_ptr<Window>, Error> create_gtk_window(WindowAttributes attributes);

}  // namespace vibrel::platform
