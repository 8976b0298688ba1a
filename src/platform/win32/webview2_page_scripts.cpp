#include "platform/win32/webview2_page_scripts.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "platform/win32/webview2_bridge.h"
#include "platform/win32/webview2_print.h"
#include "url/url.h"

namespace vibrel::platform {
namespace {

constexpr std::string_view kSchemeEnd = "://";
// What a pattern of a whole origin ends with: any path of it.
constexpr std::string_view kAnyPath = "/*";

// A script's string literal. Origins are ASCII; whatever is not a letter, a
// digit or an origin's punctuation is escaped all the same.
std::string script_string(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::string_view(".:/-+[]").find(c) != std::string_view::npos) {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    }
  }
  return out + "'";
}

std::expected<std::string, Error> origin_of(const std::string& pattern) {
  auto refused = [&pattern](const char* why) {
    return std::unexpected(
        Error{"cannot limit the page scripts to \"" + pattern + "\": " + std::string(why)});
  };
  auto scheme_end = pattern.find(kSchemeEnd);
  if (scheme_end == std::string::npos || !pattern.ends_with(kAnyPath)) {
    return refused("only a whole origin (\"scheme://host/*\") can be checked");
  }
  std::size_t authority_start = scheme_end + kSchemeEnd.size();
  std::string_view authority(pattern.data() + authority_start,
                             pattern.size() - kAnyPath.size() - authority_start);
  if (authority.empty() || authority.find_first_of("/\\?#@*") != std::string_view::npos) {
    return refused("only a whole origin (\"scheme://host/*\") can be checked");
  }
  auto url = url::parse(pattern.substr(0, pattern.size() - 1));
  if (!url || !url->host() || url->host()->empty() || url->pathname() != "/") {
    return refused("not an address");
  }
  // As the document spells it: the scheme and host in lower case, no default port.
  return url->scheme() + std::string(kSchemeEnd) + url->host_with_port();
}

}  // namespace

std::expected<std::vector<std::string>, Error> webview2_page_script_origins(
    const std::vector<std::string>& patterns) {
  std::vector<std::string> origins;
  for (const std::string& pattern : patterns) {
    auto origin = origin_of(pattern);
    if (!origin) return std::unexpected(origin.error());
    origins.push_back(std::move(*origin));
  }
  return origins;
}

std::string webview2_page_script_scope(const std::string& source) {
  // The end on a line of its own: the script's last line may be a comment.
  return "(function () {\n" + source + "\n}).call(globalThis);\n";
}

std::string webview2_document_script(const std::vector<std::string>& page_scripts,
                                     const std::vector<std::string>& origins) {
  std::string script = webview2_print_script() + webview2_channel_script();
  if (!page_scripts.empty()) {
    // Not in strict mode itself: a page script is strict only if it says so.
    // Nothing of the page has run yet, so the globals read here are the
    // engine's own.
    script +=
        "(function () {\n"
        "  if (window.top !== window) return;\n";
    if (!origins.empty()) {
      script += "  var origin = window.location.origin;\n  if (";
      for (std::size_t i = 0; i < origins.size(); ++i) {
        if (i > 0) script += " &&\n      ";
        script += "origin !== " + script_string(origins[i]);
      }
      script += ") return;\n";
    }
    script += "  var report = typeof reportError === 'function' ? reportError : function () {};\n";
    for (const std::string& source : page_scripts) {
      script += "  try {\n" + webview2_page_script_scope(source) +
                "  } catch (error) {\n"
                "    report(error);\n"
                "  }\n";
    }
    script += "})();\n";
  }
  return script + webview2_channel_cleanup_script();
}

}  // namespace vibrel::platform
