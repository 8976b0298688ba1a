#pragma once
// The asset table key a request path names: "/" followed by the path's components
// joined by "/". Both "/" and "\" separate; empty and "." components disappear;
// ".." stays a component of its own, so it can never climb out of the table.

#include <string>
#include <string_view>

namespace vibrel {

std::string asset_key(std::string_view path);

}  // namespace vibrel
