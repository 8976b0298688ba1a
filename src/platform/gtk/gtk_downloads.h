#pragma once
// Downloads of the gtk backend. A download that its page started in answer to
// a user action is saved without a dialog into the user's download folder,
// under a name no existing file has: WebKitGTK deletes the file already at a
// destination it is given, so the name is reserved on disk before the engine
// is told about it. A download that no free name can be found for is
// cancelled. One that no user action started is refused, and a page that
// starts several at once is asked about once (download_gate.h).

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

#include "platform/web_view.h"

namespace vibrel::platform {

using DownloadDecider = std::function<DownloadDecision(const DownloadRequest&)>;

// Routes the downloads of `context` to the decision of the web view that
// started them; a download no web view claims is refused.
void handle_downloads(WebKitWebContext* context);

// The decision for downloads started by `view`, kept as long as the view lives.
void set_download_decider(WebKitWebView* view, DownloadDecider decide);

// Who starts a navigation, in rising order: a page by itself, a page in
// answer to the user's action, the program itself (its downloads are its own
// doing and never count against a page).
enum class Starter { Page, User, Program };

// A navigation of `view` (any frame's) starts at `uri`: the engine tells who
// started a download only this way.
void note_navigation_for_downloads(WebKitWebView* view, const char* uri, Starter starter);

// The XDG download folder, else ~/Downloads.
std::filesystem::path download_folder();

}  // namespace vibrel::platform
