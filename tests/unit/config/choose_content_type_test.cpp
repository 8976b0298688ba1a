/*
 * Covers the two steps that settle a Content-Type. sniff_content_type looks at the bytes alone and
 * may give nothing; choose_content_type also takes the path and ranks the two sources: decisive
 * extensions first, then recognised content, then a few fallback extensions, and HTML when nothing
 * else fits. The first table pins that ranking, and the later ones pin what the sniffer recognises
 * and which near misses it must refuse.
 */
#include "config/choose_content_type.h"

#include <gtest/gtest.h>

#include <string>

#include "config/placeholder_page.h"
#include "config/sniff_content_type.h"

namespace vibrel {
namespace {

using namespace std::string_view_literals;
using testing::kPlaceholderPage;

// The sv suffix takes the length from the literal, so the zero bytes inside it count; a plain
// const char* conversion would stop at the first one.
constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv;
constexpr std::string_view kUnknownBytes = "just some words"sv;
// The sniffer calls this text/plain, yet the chooser gives that answer no weight: "file.bin" still
// becomes application/octet-stream and "readme" text/html.
constexpr std::string_view kBom = "\xEF\xBB\xBFtext"sv;

// Pairing content with an extension that disagrees shows which one won. PNG bytes named
// "page.html" give text/html, so the extension ruled; the same bytes named "file.bin" give
// image/png, so the content did. An image extension does not count by itself: unknown bytes named
// "logo.png" end as HTML. Without a "." the whole path is taken as the extension, hence "js" is
// JavaScript, while in "v1.bin/x" the extension is "bin/x" and matches nothing.
TEST(ChooseContentType, ExtensionThenContentThenExtension) {
  const struct Case {
    std::string_view bytes;
    std::string_view path;
    std::string_view type;
  } cases[] = {
      // Decisive extensions, whatever the content.
      {kPlaceholderPage, "app.js", "text/javascript"},
      {kPlaceholderPage, "mod.mjs", "text/javascript"},
      {kPlaceholderPage, "style.css", "text/css"},
      {kPlaceholderPage, "a.less", "text/css"},
      {kPlaceholderPage, "a.sass", "text/css"},
      {kPlaceholderPage, "a.styl", "text/css"},
      {kPlaceholderPage, "data.json", "application/json"},
      {kPlaceholderPage, "data.jsonld", "application/ld+json"},
      {kPlaceholderPage, "table.csv", "text/csv"},
      {kPlaceholderPage, "icon.svg", "image/svg+xml"},
      {kPng, "notes.txt", "text/plain"},
      {kPng, "page.html", "text/html"},
      {kPlaceholderPage, "APP.JS", "text/javascript"},
      {kPlaceholderPage, "x.tar.Json", "application/json"},
      // Recognised content beats the remaining extensions.
      {kPlaceholderPage, "logo.png", "text/html"},
      {kPlaceholderPage, "movie.mp4", "text/html"},
      {kPlaceholderPage, "file.bin", "text/html"},
      {kPlaceholderPage, "settings/profile", "text/html"},
      {kPng, "file.bin", "image/png"},
      {kPng, "picture", "image/png"},
      // Unrecognised or plain-text content: the fallback extensions, else HTML.
      {kUnknownBytes, "file.bin", "application/octet-stream"},
      {kUnknownBytes, "favicon.ico", "image/vnd.microsoft.icon"},
      {kUnknownBytes, "movie.MP4", "video/mp4"},
      {kUnknownBytes, "doc.rtf", "application/rtf"},
      {kBom, "file.bin", "application/octet-stream"},
      {kBom, "readme", "text/html"},
      {kUnknownBytes, "logo.png", "text/html"},
      {"", "empty", "text/html"},
      // The extension is what follows the last ".", even across "/".
      {kUnknownBytes, "v1.bin/x", "text/html"},
      {kUnknownBytes, "dir.v2/file.bin", "application/octet-stream"},
      {kPlaceholderPage, "js", "text/javascript"},
      {kUnknownBytes, "x.", "text/html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_content_type(c.bytes, c.path), c.type) << c.path;
  }
}

// A tag counts when it comes first, in either case, and is closed by a space or ">". That last
// rule keeps "<pre>" from passing as "<p>" and "<base" from passing as "<b>", and a tab or line
// break after the name does not count. The comment opener needs no such byte, as "<!-->" shows.
TEST(SniffContentType, HtmlByLeadingTag) {
  const struct Case {
    std::string_view bytes;
    bool html;
  } cases[] = {
      {"<!doctype html>", true},
      {"<!DOCTYPE HTML>", true},
      {"<!DocType Html >", true},
      {"<html lang=pt>", true},
      {"<HEAD>", true},
      {"<script src=x>", true},
      {"<iframe>", true},
      {"<h1>Title</h1>", true},
      {"<div>", true},
      {"<font>", true},
      {"<table>", true},
      {"<a href=x>", true},
      {"<style>", true},
      {"<title>", true},
      {"<b>", true},
      {"<body>", true},
      {"<br>", true},
      {"<p>", true},
      {"<!-- note -->", true},
      {"<!-->", true},
      {" \t\r\n\f<p>", true},
      // The byte after the tag name must be a space or ">".
      {"<pre>", false},
      {"<base href=x>", false},
      {"<a\thref=x>", false},
      {"<p\n>", false},
      {"<html", false},
      {"<htmlx>", false},
      {"<!doctype html5>", false},
      {"<h2>", false},
      // Only the listed white space may come first.
      {"\v<p>", false},
      {"x<p>", false},
      {"\xEF\xBB\xBF<p>", false},
      {"", false},
      {"<", false},
  };
  for (const Case& c : cases) {
    // Sniffing gives an optional, so "not HTML" covers both no answer and another type: the case
    // with a byte order mark before "<p>" is false here although such bytes can be recognised as
    // plain text.
    const bool html = sniff_content_type(c.bytes) == std::optional(kTextHtml);
    EXPECT_EQ(html, c.html) << ::testing::PrintToString(c.bytes);
  }
}

// Builds one 512-byte tar header block, zero but for the file name at the start and the magic at
// offset 257, where the format puts it. Both replacements keep the length, so the offsets stay
// right.
std::string tar_header() {
  std::string bytes(512, '\0');
  bytes.replace(0, 8, "file.txt");
  bytes.replace(257, 6, "ustar\0"sv);
  return bytes;
}

TEST(SniffContentType, FileSignatures) {
  // Kept in a named string because the table holds views; a temporary would be gone before the
  // loop reads it.
  const std::string tar = tar_header();
  // Literals with zero bytes need the sv suffix to keep their full length. The MP4 literal is
  // split after \x20 because the "f" of "ftyp" is a hex digit and would be read as part of the
  // escape.
  const struct Case {
    std::string_view bytes;
    std::optional<std::string_view> type;
  } cases[] = {
      {kPng, "image/png"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"sv, "image/jpeg"},
      {"GIF89a\x01\0\x01\0"sv, "image/gif"},
      {"GIF87a"sv, "image/gif"},
      {"RIFF\x24\0\0\0WEBPVP8 "sv, "image/webp"},
      {"BM\x46\0\0\0\0\0\0\0\x36\0\0\0"sv, "image/bmp"},
      {"\0\0\x01\0\x01\0\x20\x20"sv, "image/vnd.microsoft.icon"},
      {"ID3\x04\0\0"sv, "audio/mpeg"},
      {"\xFF\xFB\x90\x64"sv, "audio/mpeg"},
      {"OggS\0\x02"sv, "audio/ogg"},
      {"RIFF\x24\0\0\0WAVEfmt "sv, "audio/wav"},
      {"fLaC\0\0\0\x22"sv, "audio/flac"},
      {"\0\0\0\x20"
       "ftypisom"sv,
       "video/mp4"},
      {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm"sv, "video/webm"},
      {"PK\x03\x04\x14\0"sv, "application/zip"},
      {"PK\x05\x06"sv, "application/zip"},
      {"\x1F\x8B\x08\0"sv, "application/gzip"},
      {"7z\xBC\xAF\x27\x1C\0\x04"sv, "application/x-7z-compressed"},
      {"Rar!\x1A\x07\x00"sv, "application/vnd.rar"},
      {"Rar!\x1A\x07\x01\x00"sv, "application/vnd.rar"},
      {tar, "application/x-tar"},
      {"wOFF\0\x01\0\0"sv, "font/woff"},
      {"wOF2\0\x01\0\0"sv, "font/woff2"},
      {"\0\x01\0\0\0\x0C\0\x80"sv, "font/ttf"},
      {"OTTO\0\x0A"sv, "font/otf"},
      {"%PDF-1.7\n"sv, "application/pdf"},
      {kBom, "text/plain"},
      {"\xFF\xFEh\0"sv, "text/plain"},
      // Near misses stay unrecognised.
      {"BMW cars", std::nullopt},
      {"\0\0\x01\0\0\0"sv, std::nullopt},  // ICO with no images
      {"RIFF\x24\0\0\0XXXX"sv, std::nullopt},
      {"\x89PNG"sv, std::nullopt},
      {kUnknownBytes, std::nullopt},
      {"{\"json\": true}", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // PrintToString escapes the unprintable bytes, which would garble a failure message if
    // streamed raw.
    EXPECT_EQ(sniff_content_type(c.bytes), c.type) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace vibrel
