/*
 * Answers a request by reducing its address to a path and resolving that path in the asset table.
 * A miss becomes a plain-text 500 response that names the path, and a hit becomes a 200 response.
 * Both go through one helper, so both carry the allow-origin and content-type headers.
 */
#include "config/serve_local_request.h"

#include "config/choose_content_type.h"
#include "config/replace_invalid_utf8.h"
#include "config/request_path.h"
#include "config/resolve_asset.h"
#include "config/sniff_content_type.h"

namespace vibrel {
namespace {

constexpr std::string_view kAllowOriginHeader = "Access-Control-Allow-Origin";
constexpr std::string_view kContentTypeHeader = "Content-Type";
constexpr std::string_view kAssetNotFound = "asset not found: ";
constexpr std::uint16_t kStatusOk = 200;
constexpr std::uint16_t kStatusServerError = 500;

LocalResponse respond(std::uint16_t status, std::string_view window_origin,
                      std::string_view content_type, std::string body) {
  LocalResponse response;
  response.status = status;
  response.headers = {
      {std::string(kAllowOriginHeader), std::string(window_origin)},
      {std::string(kContentTypeHeader), std::string(content_type)},
  };
  response.body = std::move(body);
  return response;
}

}  // namespace

LocalResponse serve_local_request(const AssetTable& assets, std::string_view address,
                                  std::string_view window_origin) {
  const std::string path = request_path(address);
  auto asset = resolve_asset(assets, path);
  if (!asset) {
    return respond(kStatusServerError, window_origin, kTextPlain,
                   std::string(kAssetNotFound) + path);
  }
  // The resolved key, not the requested path, decides whether the bytes are repaired as UTF-8;
  // other assets are moved out unchanged.
  std::string body =
      asset->key.ends_with(".html") ? replace_invalid_utf8(asset->bytes) : std::move(asset->bytes);
  // Must run before the body is moved into the response, because the choice reads its bytes.
  const std::string_view type = choose_content_type(body, path);
  return respond(kStatusOk, window_origin, type, std::move(body));
}

}  // namespace vibrel
