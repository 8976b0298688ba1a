#pragma once
// Picks a file name for a download that leaves every existing file alone: the
// proposed path when it is free, else "name (1).ext", "name (2).ext", ...
// A compressed tarball keeps its double extension ("a (1).tar.gz"); otherwise
// only the last extension counts ("report.v2 (1).pdf"). A leading dot is part
// of the name, not an extension (".bashrc (1)").
//
// The name a server suggests can be longer than the file system takes, so
// every candidate is cut to `max_name_bytes`: the part before the extension
// gives way, on a UTF-8 character boundary. A probe that fails for any reason
// other than "taken" ends the search: the name is given up for the fallback
// name "download", searched the same way. Each search makes a bounded number of
// tries.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/system/download_name_probe.h"

namespace vibrel::platform {

// Tries of one search, the plain name included.
inline constexpr unsigned kMaxNameTries = 1000;
inline constexpr std::string_view kFallbackDownloadName = "download";

// The name a download takes from the one its server suggests: only the last
// component, so that no name can move the file out of the download folder;
// the fallback name when that leaves nothing, "." or "..".
std::string download_file_name(std::string_view suggested);

// Error when neither the proposed name nor the fallback name has a free form
// within the tries.
std::expected<std::string, Error> free_download_path(
    const std::string& proposed_path, const std::function<NameState(const std::string&)>& probe,
    std::size_t max_name_bytes = kMaxNameBytes);

}  // namespace vibrel::platform
