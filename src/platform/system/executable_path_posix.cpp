/*
 * Reads the link /proc/self/exe; readlink writes no terminator, so the length it returns marks
 * where the path ends.
 */
#include "platform/system/executable_path.h"

#include <unistd.h>

#include <string>

namespace vibrel::platform {

std::optional<std::filesystem::path> executable_path() {
  char executable[4096];
  ssize_t n = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (n <= 0) return std::nullopt;
  return std::filesystem::path(std::string(executable, static_cast<std::size_t>(n)));
}

}  // namespace vibrel::platform
