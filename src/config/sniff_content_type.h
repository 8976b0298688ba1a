#pragma once
// Recognises a media type from the first bytes of a file: HTML by its opening tag,
// and the signatures of common image, audio, video, archive, font, document and
// text formats. None when nothing is recognised.

#include <optional>
#include <string_view>

namespace vibrel {

inline constexpr std::string_view kTextPlain = "text/plain";
inline constexpr std::string_view kTextHtml = "text/html";

std::optional<std::string_view> sniff_content_type(std::string_view bytes);

}  // namespace vibrel
