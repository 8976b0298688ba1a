#pragma once
// Whether a top-level navigation may happen inside the main window. Pure and
// cheap, so that the engine's web process can ask it for every request too.

#include "url/url.h"

namespace vibrel {

enum class NavigationDecision {
  Allow,    // the window shows it
  HandOff,  // the window refuses it; the desktop may be asked to open it
};

// Reads only the scheme and the host, compared byte for byte with the
// allow-list: no suffix or subdomain match, no trailing-dot tolerance, no port.
NavigationDecision navigation_decision(const url::Url& url);

}  // namespace vibrel
