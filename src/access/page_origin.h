#pragma once
// The origin a call is judged by: local for the application's own pages,
// otherwise remote together with the page's whole URL.

#include <span>
#include <string>
#include <string_view>

#include "access/execution_context.h"

namespace vibrel {

// The custom scheme the application serves its local pages under.
inline constexpr std::string_view kAppScheme = "vibrel";
inline constexpr std::string_view kAppSchemes[] = {kAppScheme};

struct PageOrigin {
  ExecutionContext context = ExecutionContext::Remote;
  std::string url;  // the page's URL; what remote URL patterns are matched against

  bool operator==(const PageOrigin&) const = default;
};

// `served_schemes` are the custom schemes the host answers; a page is local when
// it is on "http://<scheme>.localhost" or "<scheme>://localhost" for one of
// them. A URL that does not parse is remote.
PageOrigin page_origin(std::string_view url,
                       std::span<const std::string_view> served_schemes = kAppSchemes);

}  // namespace vibrel
