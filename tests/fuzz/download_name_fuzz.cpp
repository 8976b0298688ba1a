// Fuzz target for a download's file name: the name a server suggests (a C
// string, as the engine hands it over) goes through the free-name rule in a
// temporary folder, three times over, each found name then taken by a file.
//
// Every name found is in the folder, is one the file system takes and nothing
// held, fits the limit, and is still UTF-8 when the suggestion was.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/free_download_path.h"
#include "url/utf8.h"

namespace {

using namespace vibrel::platform;

constexpr int kDownloads = 3;

void require(bool condition) {
  if (!condition) std::abort();
}

// A fresh folder of our own for the whole run, empty between inputs and gone
// when the run ends.
const std::string& download_folder() {
  static const std::string folder = [] {
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/vibrel-fuzz-XXXXXX";
    require(::mkdtemp(pattern.data()) != nullptr);
    return pattern + "/";
  }();
  static const bool removed_at_exit = std::atexit([] { ::rmdir(download_folder().c_str()); }) == 0;
  (void)removed_at_exit;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = download_folder();
  const std::string suggested(reinterpret_cast<const char*>(data),
                              ::strnlen(reinterpret_cast<const char*>(data), size));
  const std::string name = download_file_name(suggested);
  const bool utf8 = vibrel::url::is_valid_utf8(name);

  std::vector<std::string> made;
  for (int download = 0; download < kDownloads; ++download) {
    const auto path = free_download_path(folder + name, probe_download_path);
    require(path.has_value());
    require(path->starts_with(folder));
    const std::string_view found = std::string_view(*path).substr(folder.size());
    require(!found.empty() && found != "." && found != "..");
    require(found.find('/') == std::string_view::npos);
    require(found.size() <= kMaxNameBytes);
    require(!utf8 || vibrel::url::is_valid_utf8(found));
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    require(fd >= 0);
    ::close(fd);
    made.push_back(*path);
  }
  for (const std::string& path : made) require(::unlink(path.c_str()) == 0);
  return 0;
}
