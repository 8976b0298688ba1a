#pragma once
// Whether a top-level navigation may happen inside the main window. Pure and
// cheap, so that the engine's web process can ask it for every request too.

#include "url/url.h"

namespace vibrel {

enum class NavigationDecision {
  Allow,    // the window shows it
  HandOff,  // the window refuses it; the desktop may be asked to open it
  Refuse,   // the window refuses it, and the desktop is not asked
};

// Reads only the scheme and the host, compared byte for byte with the
// allow-list: no suffix or subdomain match, no trailing-dot tolerance.
//
// NOTE: the local origin has no port. An http address on the local host that
// names one is whatever listens on that loopback port, not the program's own
// pages: it is refused, and not handed to the desktop either.
NavigationDecision navigation_decision(const url::Url& url);

// The same for a navigation a page started (a link, a form, a script setting
// `location`, from the page or from a frame), where the program did not.
//
// NOTE: the inert schemes stay inert only for the program's own loads (its
// start page, its error and crash pages). A page may not take the window to
// `about:`, `data:` or the program's own local pages, and may take it to a
// `blob:` document only when the blob was made by the service (or the
// program's local pages): a blob carries the origin of the page that made it,
// and a framed site's blob shown in the window would be that site's page
// under the service's title. Such navigations are cancelled, and nothing is
// handed to the desktop.
NavigationDecision page_navigation_decision(const url::Url& url);

}  // namespace vibrel
