/*
 * Builds the whole document as one string: a fixed head, then heading, paragraphs, address and
 * button, with each text from the page passed through the same escaping. An address that no link
 * may lead to is still shown as text, but gets no button.
 */
#include "engine/program_page.h"

#include <string_view>

#include "config/local_origin.h"

namespace vibrel {
namespace {

// Nothing may load into the page, nor run in it.
constexpr std::string_view kHead = R"(<!doctype html>
<html><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="color-scheme" content="light dark">
<style>
html { font-family: system-ui, sans-serif; background: Canvas; color: CanvasText; }
body { max-width: 36em; margin: 18vh auto 0; padding: 0 2em; line-height: 1.5; }
h1 { font-size: 1.6em; font-weight: 600; margin: 0 0 0.6em; }
.address { color: GrayText; overflow-wrap: anywhere; font-size: 0.9em; }
a.button { display: inline-block; margin-top: 1.2em; padding: 0.5em 1.4em; border-radius: 6px;
  background: #1a73e8; color: #fff; text-decoration: none; font-weight: 600; }
a.button:focus-visible { outline: 3px solid #8ab4f8; outline-offset: 2px; }
</style>
)";

// Covers both quote characters as well, so one function serves element text and quoted attribute
// values. The single pass never looks at its own output, so the `&` of a replacement is not
// escaped again.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Schemes are compared as written, so one in capitals does not match.
bool linkable(std::string_view address) {
  for (std::string_view scheme : {std::string_view("https:"), std::string_view("http:")}) {
    if (address.starts_with(scheme)) return true;
  }
  // The colon must follow at once, or a longer scheme that merely begins with the custom one would
  // pass. `substr` is reached only after the prefix matched, so its start lies within the text.
  return address.starts_with(kCustomScheme) &&
         address.substr(kCustomScheme.size()).starts_with(":");
}

}  // namespace

std::string program_page_html(const ProgramPage& page) {
  std::string html(kHead);
  html += "<title>" + escaped(page.heading) + "</title></head><body>\n";
  html += "<h1>" + escaped(page.heading) + "</h1>\n";
  for (const std::string& paragraph : page.paragraphs) {
    html += "<p>" + escaped(paragraph) + "</p>\n";
  }
  if (!page.address.empty()) {
    html += "<p class=\"address\">" + escaped(page.address) + "</p>\n";
  }
  // An empty address is never linkable, so this also covers a page without one.
  if (linkable(page.address) && !page.button.empty()) {
    // Focused at once, so that Enter takes it.
    html += "<a class=\"button\" id=\"retry\" autofocus href=\"" + escaped(page.address) + "\">" +
            escaped(page.button) + "</a>\n";
  }
  html += "</body></html>\n";
  return html;
}

}  // namespace vibrel
