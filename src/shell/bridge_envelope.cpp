/*
 * Writes a call's head and a refusal through one JSON encoder, whose output is plain ASCII.
 */
#include "shell/bridge_envelope.h"

#include <nlohmann/json.hpp>

namespace vibrel {
namespace {

std::string ascii_json_string(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', /*ensure_ascii=*/true,
                                   nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string envelope_head(std::string_view invoke_key) {
  return R"({"key":)" + ascii_json_string(invoke_key) + R"(,"cmd":)";
}

std::string encode_refusal(std::string_view text) { return ascii_json_string(text); }

}  // namespace vibrel
