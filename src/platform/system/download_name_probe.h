#pragma once
// What the file system says about a name a download could take. Only "no
// such file" makes a name free: a name the file system refuses (too long, in
// a folder that cannot be read) is not taken, but no use either.

#include <climits>
#include <cstddef>
#include <string>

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

// What the file system holds at `path`, links not followed.
NameState probe_download_path(const std::string& path);

}  // namespace vibrel::platform
