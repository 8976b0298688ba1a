// Fuzz target for a request to the local origin: any address, answered from
// the embedded asset table and from a table without the placeholder page.
//
// The embedded table answers every address with the placeholder. The other
// answers with one of its assets (HTML repaired to UTF-8) or with a 500 that
// names the path as valid UTF-8. Either way the headers are the two the
// engine is given, the window's origin first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/asset_table.h"
#include "config/serve_local_request.h"
#include "config/stored_brotli.h"
#include "url/utf8.h"

namespace {

using namespace std::string_view_literals;
using vibrel::AssetTable;
using vibrel::LocalResponse;

constexpr std::string_view kWindowOrigin = "https://myvibrel.com";
constexpr std::string_view kAbout = "<p>about</p>";
constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n\xFF\xFE"sv;
constexpr std::string_view kBrokenHtml = "<p>caf\xE9</p>";
constexpr std::string_view kRepairedHtml = "<p>caf\xEF\xBF\xBD</p>";
constexpr std::string_view kNotFound = "asset not found: ";

void require(bool condition) {
  if (!condition) std::abort();
}

void check_headers(const LocalResponse& response) {
  require(response.headers.size() == 2);
  require(response.headers[0].name == "Access-Control-Allow-Origin");
  require(response.headers[0].value == kWindowOrigin);
  require(response.headers[1].name == "Content-Type");
  require(!response.headers[1].value.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vibrel::testing::stored_brotli;
  static const AssetTable embedded = vibrel::embedded_asset_table();
  static const std::string placeholder = embedded.find("/index.html").value();
  static const AssetTable without_placeholder({
      {"/about.html", stored_brotli(kAbout)},
      {"/logo.png", stored_brotli(kPng)},
      {"/broken.html", stored_brotli(kBrokenHtml)},
  });
  const std::string_view address(reinterpret_cast<const char*>(data), size);

  const LocalResponse page = vibrel::serve_local_request(embedded, address, kWindowOrigin);
  check_headers(page);
  require(page.status == 200 && page.body == placeholder);

  const LocalResponse other =
      vibrel::serve_local_request(without_placeholder, address, kWindowOrigin);
  check_headers(other);
  if (other.status == 500) {
    require(other.headers[1].value == "text/plain");
    require(other.body.starts_with(kNotFound));
    require(vibrel::url::is_valid_utf8(std::string_view(other.body).substr(kNotFound.size())));
  } else {
    require(other.status == 200);
    require(other.body == kAbout || other.body == kPng || other.body == kRepairedHtml);
  }
  return 0;
}
