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

#include <climits>
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace vibrel::platform {

// What the file system says about a candidate path.
enum class NameState {
  Free,      // nothing there: the name can be taken
  Taken,     // something is there (a file, a folder, a link, even a dangling one)
  Unusable,  // the name cannot be checked or created (too long, no access, ...)
};

#ifdef _WIN32
// Windows allows 255 UTF-16 code units; 255 bytes of UTF-8 never need more.
inline constexpr std::size_t kMaxNameBytes = 255;
#else
inline constexpr std::size_t kMaxNameBytes = NAME_MAX;
#endif
// Tries of one search, the plain name included.
inline constexpr unsigned kMaxNameTries = 1000;
inline constexpr std::string_view kFallbackDownloadName = "download";

// The name a download takes from the one its server suggests: only the last
// component, so that no name can move the file out of the download folder;
// the fallback name when that leaves nothing, "." or "..".
std::string download_file_name(std::string_view suggested);

// What the file system holds at `path`, links not followed. Only "no such
// file" makes a name free: a name the file system refuses (too long, in a
// folder that cannot be read) is not taken, but no use either.
NameState probe_download_path(const std::string& path);

// Error when neither the proposed name nor the fallback name has a free form
// within the tries.
std::expected<std::string, Error> free_download_path(
    const std::string& proposed_path, const std::function<NameState(const std::string&)>& probe,
    std::size_t max_name_bytes = kMaxNameBytes);

}  // namespace vibrel::platform
