#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vibrel::url {

// ftp, file, http, https, ws and wss: the schemes with hosts and
// hierarchical paths that the parser treats differently.
bool is_special_scheme(std::string_view scheme);

// The port a special scheme uses when none is given; nullopt for file and
// every non-special scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace vibrel::url
