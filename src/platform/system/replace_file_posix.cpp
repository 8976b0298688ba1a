/*
 * Writes the contents to a temporary file, syncs it, closes it and renames it over the target,
 * then syncs the folder. The sync must come before the rename, or a power cut could leave the new
 * name on incomplete data. Each failure up to the rename removes the temporary file and returns an
 * error.
 */
#include "platform/system/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vibrel::platform {
namespace {

Error failure(const char* what, const std::filesystem::path& path, int error) {
  return Error{std::string(what) + " " + path.string() + ": " + std::strerror(error)};
}

}  // namespace

std::expected<void, Error> replace_file(const std::filesystem::path& path,
                                        std::string_view contents) {
  // In the same folder, so that the rename never crosses file systems.
  std::string temporary = path.string() + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(failure("cannot create a file beside", path, errno));
  // For failures while fd is open; errno is read first because close and unlink may change it.
  auto give_up = [&](const char* what) {
    int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(failure(what, path, error));
  };
  // A write may take only part: if 4 of 10 bytes go, the next call starts at offset 4 with 6 left.
  for (std::size_t written = 0; written < contents.size();) {
    ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return give_up("cannot write");
    written += static_cast<std::size_t>(n);
  }
  // The file is the user's alone (mkstemp makes it so).
  if (::fsync(fd) != 0) return give_up("cannot write");
  // The descriptor is not to be closed again after a failed close, so give_up is not used here.
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(failure("cannot write", path, error));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(failure("cannot replace", path, error));
  }
  // The rename itself is durable once the folder is.
  if (int folder = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace vibrel::platform
