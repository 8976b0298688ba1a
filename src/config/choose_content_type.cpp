/*
 * Picks a media type by asking three sources in turn and stopping at the first that answers: one
 * extension table, the content, then a second extension table. The extension is worked out once
 * and used for both lookups. An empty view from a lookup means "no entry", so no table entry may
 * carry an empty type.
 */
#include "config/choose_content_type.h"

#include <array>
#include <string>

#include "config/sniff_content_type.h"

namespace vibrel {
namespace {

// Extensions are compared exactly, so entries must be lower-case and have no dot.
struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Trusted over the content.
constexpr std::array kDecisiveExtensions = {
    ExtensionType{"css", "text/css"},          ExtensionType{"less", "text/css"},
    ExtensionType{"sass", "text/css"},         ExtensionType{"styl", "text/css"},
    ExtensionType{"csv", "text/csv"},          ExtensionType{"html", kTextHtml},
    ExtensionType{"js", "text/javascript"},    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"json", "application/json"}, ExtensionType{"jsonld", "application/ld+json"},
    ExtensionType{"svg", "image/svg+xml"},     ExtensionType{"txt", kTextPlain},
};

// Consulted only when the content is not recognised.
constexpr std::array kFallbackExtensions = {
    ExtensionType{"bin", "application/octet-stream"},
    ExtensionType{"ico", "image/vnd.microsoft.icon"},
    ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"rtf", "application/rtf"},
};

constexpr std::string_view kUnknownType = kTextHtml;

// Everything after the last "." (the whole path when there is none), ASCII
// lower-cased.
std::string extension_of(std::string_view path) {
  // "LOGO.SVG" gives "svg". A dot in a folder name counts too: "v1.2/readme" gives "2/readme",
  // which matches no entry and leaves the choice to the content.
  const std::size_t dot = path.rfind('.');
  std::string extension(dot == std::string_view::npos ? path : path.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

template <std::size_t N>
std::string_view type_for(const std::array<ExtensionType, N>& table, std::string_view extension) {
  for (const ExtensionType& entry : table) {
    if (entry.extension == extension) return entry.type;
  }
  return {};
}

}  // namespace

std::string_view choose_content_type(std::string_view bytes, std::string_view request_path) {
  const std::string extension = extension_of(request_path);
  if (auto type = type_for(kDecisiveExtensions, extension); !type.empty()) return type;
  // A plain-text result is passed over so that the fallback table still has its turn: "a.rtf"
  // sniffed as text becomes "application/rtf". With no entry there either, it ends as "text/html".
  if (auto sniffed = sniff_content_type(bytes); sniffed && *sniffed != kTextPlain) return *sniffed;
  if (auto type = type_for(kFallbackExtensions, extension); !type.empty()) return type;
  return kUnknownType;
}

}  // namespace vibrel
