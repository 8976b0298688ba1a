#pragma once

#include "url/url.h"

namespace vibrel::url::detail {

// The parser's way in and out of a Url's record; not for other callers.
struct UrlAccess {
  static Url make(UrlRecord record) { return Url(std::move(record)); }
  static const UrlRecord& record(const Url& url) { return url.record_; }
};

}  // namespace vibrel::url::detail
