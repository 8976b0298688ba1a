#pragma once
// Downloads of the gtk backend. Every download of a context is saved without a
// dialog into the user's download folder, under a name no existing file has:
// WebKitGTK deletes the file already at a destination it is given, so the name
// is reserved on disk before the engine is told about it. A download that no
// free name can be found for is cancelled.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

#include "platform/web_view.h"

namespace vibrel::platform {

using DownloadDecider = std::function<DownloadDecision(const DownloadRequest&)>;

// Routes the downloads of `context` to the decision of the web view that
// started them; a download no web view claims is allowed at its proposed path.
void handle_downloads(WebKitWebContext* context);

// The decision for downloads started by `view`, kept as long as the view lives.
void set_download_decider(WebKitWebView* view, DownloadDecider decide);

// The XDG download folder, else ~/Downloads.
std::filesystem::path download_folder();

}  // namespace vibrel::platform
