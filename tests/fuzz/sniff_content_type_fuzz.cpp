// Fuzz target for the content sniffer: any bytes. What it recognises is a
// media type ("type/subtype", lower case), and the type a local response is
// labelled with is one too, whatever the path's extension.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/choose_content_type.h"
#include "config/sniff_content_type.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void check_media_type(std::string_view type) {
  const auto slash = type.find('/');
  require(slash != std::string_view::npos && slash > 0 && slash + 1 < type.size());
  for (char c : type) {
    require((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '+' ||
            c == '-');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto type = vibrel::sniff_content_type(bytes)) check_media_type(*type);
  for (std::string_view path : {"index", "file.bin", "logo.png", "notes.txt", "app.js"}) {
    check_media_type(vibrel::choose_content_type(bytes, path));
  }
  return 0;
}
