#pragma once
// The placeholder page byte for byte, written out independently of web/ so the
// tests notice if the file or its embedding changes.

#include <string_view>

namespace vibrel::testing {

inline constexpr std::string_view kPlaceholderPage =
    "<!doctype html>\r\n"
    "<html lang=\"pt-PT\">\r\n"
    "<head><meta charset=\"utf-8\"><title>Vibrel</title></head>\r\n"
    "<body style=\"background:#000;color:#fff;font-family:system-ui,sans-serif;display:grid;"
    "place-items:center;height:100vh;margin:0\">\r\n"
    "  <p>A abrir a Vibrel\xE2\x80\xA6</p>\r\n"
    "</body>\r\n"
    "</html>\r\n";

static_assert(kPlaceholderPage.size() == 274);

}  // namespace vibrel::testing
