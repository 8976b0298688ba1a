/*
 * Uses lstat, so a dangling link still counts as taken; any error other than ENOENT makes the name
 * unusable.
 */
#include "platform/system/download_name_probe.h"

#include <sys/stat.h>

#include <cerrno>

namespace vibrel::platform {

NameState probe_download_path(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) == 0) return NameState::Taken;
  return errno == ENOENT ? NameState::Free : NameState::Unusable;
}

}  // namespace vibrel::platform
