#include "config/sniff_content_type.h"

#include <array>

namespace vibrel {
namespace {

using namespace std::string_view_literals;

constexpr char to_upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

constexpr bool is_html_leading_space(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Tag openings that mark a document as HTML; each must be followed by a space or
// ">" so that "<Base", "<pre" or "<applet" do not count.
constexpr std::array kHtmlPrefixes = {
    "<!DOCTYPE HTML"sv,
    "<HTML"sv,
    "<HEAD"sv,
    "<SCRIPT"sv,
    "<IFRAME"sv,
    "<H1"sv,
    "<DIV"sv,
    "<FONT"sv,
    "<TABLE"sv,
    "<A"sv,
    "<STYLE"sv,
    "<TITLE"sv,
    "<B"sv,
    "<BODY"sv,
    "<BR"sv,
    "<P"sv,
    "<!--"sv,
};

bool looks_like_html(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size() && is_html_leading_space(bytes[start])) ++start;
  const std::string_view rest = bytes.substr(start);
  for (std::string_view prefix : kHtmlPrefixes) {
    if (rest.size() <= prefix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < prefix.size() && same; ++i) {
      same = to_upper_ascii(rest[i]) == prefix[i];
    }
    const char after = rest[prefix.size()];
    if (same && (after == ' ' || after == '>')) return true;
  }
  return false;
}

bool has_at(std::string_view bytes, std::size_t offset, std::string_view signature) {
  return bytes.size() >= offset + signature.size() &&
         bytes.substr(offset, signature.size()) == signature;
}

struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view type;
};

// Fixed-position magic numbers. Formats that need more than one comparison (RIFF
// containers, Matroska, ICO, BMP, MP3) are checked in code below.
constexpr std::array kSignatures = {
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "OggS\0"sv, "audio/ogg"},
    Signature{0, "fLaC"sv, "audio/flac"},
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{4, "ftyp"sv, "video/mp4"},
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "PK\x05\x06"sv, "application/zip"},
    Signature{0, "PK\x07\x08"sv, "application/zip"},
    Signature{0, "\x1F\x8B\x08"sv, "application/gzip"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1A\x07\x00"sv, "application/vnd.rar"},
    Signature{0, "Rar!\x1A\x07\x01\x00"sv, "application/vnd.rar"},
    Signature{257, "ustar"sv, "application/x-tar"},
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "wOF2"sv, "font/woff2"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"},
    Signature{0, "OTTO"sv, "font/otf"},
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "%!PS-Adobe-"sv, "application/postscript"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    // Byte-order marks: text, whose kind the extension tells better.
    Signature{0, "\xEF\xBB\xBF"sv, kTextPlain},
    Signature{0, "\xFE\xFF"sv, kTextPlain},
    Signature{0, "\xFF\xFE"sv, kTextPlain},
};

std::optional<std::string_view> sniff_compound(std::string_view bytes) {
  if (has_at(bytes, 0, "RIFF") && bytes.size() >= 12) {
    if (has_at(bytes, 8, "WEBP")) return "image/webp";
    if (has_at(bytes, 8, "WAVE")) return "audio/wav";
    if (has_at(bytes, 8, "AVI ")) return "video/x-msvideo";
  }
  // EBML header: WebM names its document type early in the header.
  if (has_at(bytes, 0, "\x1A\x45\xDF\xA3")) {
    return bytes.substr(0, 64).find("webm") != std::string_view::npos ? "video/webm"
                                                                      : "video/x-matroska";
  }
  // ICO: reserved 0, type 1, at least one image.
  if (has_at(bytes, 0, "\x00\x00\x01\x00"sv) && bytes.size() >= 6 &&
      (bytes[4] != 0 || bytes[5] != 0)) {
    return "image/vnd.microsoft.icon";
  }
  // BMP: "BM", then the file size, then four reserved zero bytes. "BM" alone
  // would claim ordinary text.
  if (has_at(bytes, 0, "BM") && has_at(bytes, 6, "\0\0\0\0"sv) && bytes.size() >= 14) {
    return "image/bmp";
  }
  // MPEG audio frame without an ID3 tag: 11 sync bits, then a valid version and
  // layer III.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF) {
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second == 0xFB || second == 0xF3 || second == 0xF2) return "audio/mpeg";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view bytes) {
  if (looks_like_html(bytes)) return kTextHtml;
  for (const Signature& signature : kSignatures) {
    if (has_at(bytes, signature.offset, signature.bytes)) return signature.type;
  }
  return sniff_compound(bytes);
}

}  // namespace vibrel
