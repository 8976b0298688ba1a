#pragma once
// The download notice of a web view: a bar at the top of the view saying
// where the downloads that ended went ("Saved report.pdf to Downloads"), with
// "Show in folder" and a close box. It never takes the keyboard focus, leaves
// by itself kDownloadNoticeShown after the last download joined it, and
// stays while the pointer rests on it.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace vibrel::platform {

// What "Show in folder" does with the files saved; none offers no button.
void set_download_notice_handler(WebKitWebView* view,
                                 std::function<void(std::vector<std::string>)> show_in_folder);

void notice_download_saved(WebKitWebView* view, const std::string& path);
void notice_download_failed(WebKitWebView* view, const std::string& path,
                            const std::string& reason);

}  // namespace vibrel::platform
