#pragma once
// The addresses under which the program serves its own pages. Everything derives
// from the one scheme word, so renaming it renames every form together.

#include <string_view>

namespace vibrel {

namespace local_origin_detail {

template <std::size_t N>
struct Text {
  char data[N + 1]{};
  constexpr std::string_view view() const { return {data, N}; }
};

template <std::size_t A, std::size_t B, std::size_t C>
constexpr Text<A + B + C> concat(std::string_view a, std::string_view b, std::string_view c) {
  Text<A + B + C> out;
  std::size_t i = 0;
  for (char ch : a) out.data[i++] = ch;
  for (char ch : b) out.data[i++] = ch;
  for (char ch : c) out.data[i++] = ch;
  return out;
}

template <const std::string_view& A, const std::string_view& B, const std::string_view& C>
inline constexpr auto kJoined = concat<A.size(), B.size(), C.size()>(A, B, C);

inline constexpr std::string_view kEmpty = "";
inline constexpr std::string_view kLocalhostSuffix = ".localhost";
inline constexpr std::string_view kHttpPrefix = "http://";
inline constexpr std::string_view kCustomSchemeSeparator = "://localhost";

}  // namespace local_origin_detail

// One lower-case word: the custom scheme, and the first label of the local host.
inline constexpr std::string_view kCustomScheme = "vibrel";

// "vibrel.localhost"
inline constexpr std::string_view kLocalHost =
    local_origin_detail::kJoined<kCustomScheme, local_origin_detail::kLocalhostSuffix,
                                 local_origin_detail::kEmpty>.view();

// "http://vibrel.localhost": no port, no trailing "/".
inline constexpr std::string_view kLocalOrigin =
    local_origin_detail::kJoined<local_origin_detail::kHttpPrefix, kCustomScheme,
                                 local_origin_detail::kLocalhostSuffix>.view();

// "vibrel://localhost": followed by a path, names the same page as kLocalOrigin
// followed by that path.
inline constexpr std::string_view kCustomSchemeOrigin =
    local_origin_detail::kJoined<kCustomScheme, local_origin_detail::kCustomSchemeSeparator,
                                 local_origin_detail::kEmpty>.view();

}  // namespace vibrel
