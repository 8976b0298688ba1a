#pragma once
// Answers a request for the local origin from the asset table alone: no file, no
// network. Safe to call from any thread at once; it only reads `assets`.

#include <string_view>

#include "config/asset_table.h"
#include "config/local_response.h"

namespace vibrel {

// `address` is the request's full address; `window_origin` is the origin of the
// web view that asked (see window_origin.h), echoed for CORS.
LocalResponse serve_local_request(const AssetTable& assets, std::string_view address,
                                  std::string_view window_origin);

}  // namespace vibrel
