/*
 * Holds a version as three unsigned 64-bit numbers plus two optional texts, and declares a parser
 * that yields either that value or an error description.
 */
#pragma once
// A semantic version: MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD].

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vibrel {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::optional<std::string> pre_release;
  std::optional<std::string> build_metadata;

  // Build metadata takes part: 1.0.0+a and 1.0.0+b are unequal.
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct VersionError {
  std::string description;
};

std::expected<SemanticVersion, VersionError> parse_semantic_version(std::string_view text);

}  // namespace vibrel
