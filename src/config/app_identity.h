#pragma once
// Who the application is. Fixed when the program is built.

#include <string_view>

namespace vibrel {

struct AppIdentity {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // names the per-user data folders
  std::string_view description;
  std::string_view package_name;
  std::string_view authors;
  std::string_view installer_kind;
};

inline constexpr AppIdentity kAppIdentity{
    .product_name = "Vibrel",
    .version = "1.0.0",
    .identifier = "com.myvibrel.app",
    .description = "Vibrel",
    .package_name = "vibrel",
    .authors = "",
    .installer_kind = "nsis",
};

}  // namespace vibrel
