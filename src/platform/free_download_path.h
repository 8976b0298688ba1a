#pragma once
// Picks a file name for a download that leaves every existing file alone: the
// proposed path when it is free, else "name (1).ext", "name (2).ext", ...
// A compressed tarball keeps its double extension ("a (1).tar.gz"); otherwise
// only the last extension counts ("report.v2 (1).pdf"). A leading dot is part
// of the name, not an extension (".bashrc (1)").

#include <functional>
#include <string>

namespace vibrel::platform {

std::string free_download_path(const std::string& proposed_path,
                               const std::function<bool(const std::string&)>& exists);

}  // namespace vibrel::platform
