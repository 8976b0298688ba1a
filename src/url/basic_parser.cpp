#include "url/basic_parser.h"

#include <cstdint>
#include <string>

#include "url/code_points.h"
#include "url/host.h"
#include "url/percent_encoding.h"
#include "url/scheme_defaults.h"
#include "url/url_access.h"
#include "url/url_path.h"
#include "url/utf8.h"

namespace vibrel::url {
namespace {

constexpr std::string_view kMissingScheme = "relative URL without a base";
constexpr std::string_view kMissingHost = "missing host";
constexpr std::string_view kInvalidPort = "invalid port";

constexpr int kEof = -1;

enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

std::unexpected<ParseError> fail(std::string_view description) {
  return std::unexpected(ParseError{std::string(description)});
}

// The input as the URL Standard sees it: a string, so ill-formed UTF-8 is
// first decoded to U+FFFD; then, from its basic URL parser:
// "Remove any leading and trailing C0 control or space from input." and
// "Remove all ASCII tab or newline from input." Decoding first matters: a tab
// between two halves of a broken sequence must not join them into a character.
std::string preprocess(std::string_view bytes) {
  const std::string decoded = is_valid_utf8(bytes) ? std::string(bytes) : to_valid_utf8(bytes);
  std::string_view input = decoded;
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (char c : input) {
    if (!is_ascii_tab_or_newline(c)) out.push_back(c);
  }
  return out;
}

// The URL Standard's basic URL parser,
// without state override (the setters of the URL class are not needed here).
// It reads the UTF-8 bytes of the input where the standard reads code points:
// every branch of the state machine turns on an ASCII code point, and
// percent-encoding a code point's bytes one by one is exactly what the
// standard's "UTF-8 percent-encode c" does.
class Parser {
 public:
  Parser(std::string input, const UrlRecord* base) : input_(std::move(input)), base_(base) {}

  std::expected<Url, ParseError> run() {
    // One step past the end so that EOF is seen once, as the state machine
    // expects.
    for (pointer_ = 0; pointer_ <= static_cast<std::ptrdiff_t>(input_.size()); ++pointer_) {
      const int c = pointer_ < static_cast<std::ptrdiff_t>(input_.size())
                        ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
                        : kEof;
      if (auto stepped = step(c); !stepped) return std::unexpected(std::move(stepped.error()));
    }
    return detail::UrlAccess::make(std::move(url_));
  }

 private:
  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  std::string_view from_pointer() const {
    const auto at = static_cast<std::size_t>(pointer_);
    return at < input_.size() ? std::string_view(input_).substr(at) : std::string_view();
  }
  bool special() const { return special_; }
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = is_special_scheme(url_.scheme);
  }
  void start_query() {
    url_.query.emplace();
    state_ = State::Query;
  }
  void start_fragment() {
    url_.fragment.emplace();
    state_ = State::Fragment;
  }
  // A '\' ends a path segment or an authority only in special URLs.
  bool is_slash(int c) const { return c == '/' || (special_ && c == '\\'); }

  std::expected<void, ParseError> step(int c);
  std::expected<void, ParseError> scheme(int c);
  std::expected<void, ParseError> no_scheme(int c);
  void relative(int c);
  void relative_slash(int c);
  std::expected<void, ParseError> authority(int c);
  std::expected<void, ParseError> host(int c);
  std::expected<void, ParseError> port(int c);
  void file(int c);
  void file_slash(int c);
  std::expected<void, ParseError> file_host(int c);
  void path_start(int c);
  void path(int c);

  std::string input_;
  const UrlRecord* base_;
  UrlRecord url_;
  bool special_ = false;
  State state_ = State::SchemeStart;
  std::ptrdiff_t pointer_ = 0;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

std::expected<void, ParseError> Parser::step(int c) {
  switch (state_) {
    case State::SchemeStart:  // URL Standard: scheme start state
      if (c != kEof && is_ascii_alpha(static_cast<char>(c))) {
        buffer_.push_back(to_ascii_lower(static_cast<char>(c)));
        state_ = State::Scheme;
      } else {
        state_ = State::NoScheme;
        --pointer_;
      }
      return {};
    case State::Scheme:
      return scheme(c);
    case State::NoScheme:
      return no_scheme(c);
    case State::SpecialRelativeOrAuthority:  // URL Standard: special relative or authority state
      if (c == '/' && remaining().starts_with('/')) {
        state_ = State::SpecialAuthorityIgnoreSlashes;
        ++pointer_;
      } else {
        state_ = State::Relative;
        --pointer_;
      }
      return {};
    case State::PathOrAuthority:  // URL Standard: path or authority state
      if (c == '/') {
        state_ = State::Authority;
      } else {
        state_ = State::Path;
        --pointer_;
      }
      return {};
    case State::Relative:
      relative(c);
      return {};
    case State::RelativeSlash:
      relative_slash(c);
      return {};
    case State::SpecialAuthoritySlashes:  // URL Standard: special authority slashes state
      // Both branches go on in the ignore-slashes state; only the pointer differs.
      state_ = State::SpecialAuthorityIgnoreSlashes;
      if (c == '/' && remaining().starts_with('/')) {
        ++pointer_;
      } else {
        --pointer_;
      }
      return {};
    case State::SpecialAuthorityIgnoreSlashes:  // URL Standard: special authority ignore slashes
                                                // state
      if (c != '/' && c != '\\') {
        state_ = State::Authority;
        --pointer_;
      }
      return {};
    case State::Authority:
      return authority(c);
    case State::Host:
      return host(c);
    case State::Port:
      return port(c);
    case State::File:
      file(c);
      return {};
    case State::FileSlash:
      file_slash(c);
      return {};
    case State::FileHost:
      return file_host(c);
    case State::PathStart:
      path_start(c);
      return {};
    case State::Path:
      path(c);
      return {};
    case State::OpaquePath:  // URL Standard: cannot be a base URL path state
      if (c == '?') {
        start_query();
      } else if (c == '#') {
        start_fragment();
      } else if (c != kEof) {
        append_percent_encoded(url_.path, static_cast<char>(c), kC0ControlPercentEncodeSet);
      }
      return {};
    case State::Query:  // URL Standard: query state
      // The input is UTF-8 already, so "encoding" is always UTF-8 here and the
      // buffer of the standard's query steps is written out at once.
      if (c == '#') {
        start_fragment();
      } else if (c != kEof) {
        append_percent_encoded(*url_.query, static_cast<char>(c),
                               special_ ? kSpecialQueryPercentEncodeSet : kQueryPercentEncodeSet);
      }
      return {};
    case State::Fragment:  // URL Standard: fragment state
      if (c != kEof) {
        append_percent_encoded(*url_.fragment, static_cast<char>(c), kFragmentPercentEncodeSet);
      }
      return {};
  }
  return {};
}

// URL Standard: scheme state
std::expected<void, ParseError> Parser::scheme(int c) {
  if (c != kEof &&
      (is_ascii_alphanumeric(static_cast<char>(c)) || c == '+' || c == '-' || c == '.')) {
    buffer_.push_back(to_ascii_lower(static_cast<char>(c)));
    return {};
  }
  if (c == ':') {
    set_scheme(std::move(buffer_));
    buffer_.clear();
    if (url_.scheme == "file") {
      state_ = State::File;
    } else if (special_ && base_ != nullptr && base_->scheme == url_.scheme) {
      state_ = State::SpecialRelativeOrAuthority;
    } else if (special_) {
      state_ = State::SpecialAuthoritySlashes;
    } else if (remaining().starts_with('/')) {
      state_ = State::PathOrAuthority;
      ++pointer_;
    } else {
      url_.opaque_path = true;
      state_ = State::OpaquePath;
    }
    return {};
  }
  // "Otherwise, if state override is not given, set buffer to the empty
  // string, state to no scheme state, and start over (from the first code
  // point in input)."
  buffer_.clear();
  state_ = State::NoScheme;
  pointer_ = -1;
  return {};
}

// URL Standard: no scheme state
std::expected<void, ParseError> Parser::no_scheme(int c) {
  if (base_ == nullptr || (base_->opaque_path && c != '#')) return fail(kMissingScheme);
  if (base_->opaque_path && c == '#') {
    set_scheme(base_->scheme);
    url_.path = base_->path;
    url_.opaque_path = true;
    url_.query = base_->query;
    start_fragment();
  } else if (base_->scheme != "file") {
    state_ = State::Relative;
    --pointer_;
  } else {
    state_ = State::File;
    --pointer_;
  }
  return {};
}

// URL Standard: relative state
void Parser::relative(int c) {
  set_scheme(base_->scheme);
  if (is_slash(c)) {
    state_ = State::RelativeSlash;
    return;
  }
  url_.username = base_->username;
  url_.password = base_->password;
  url_.host = base_->host;
  url_.port = base_->port;
  url_.path = base_->path;
  url_.query = base_->query;
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != kEof) {
    url_.query.reset();
    shorten_path(url_);
    state_ = State::Path;
    --pointer_;
  }
}

// URL Standard: relative slash state
void Parser::relative_slash(int c) {
  if (special_ && (c == '/' || c == '\\')) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
  } else if (c == '/') {
    state_ = State::Authority;
  } else {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
    state_ = State::Path;
    --pointer_;
  }
}

// URL Standard: authority state
std::expected<void, ParseError> Parser::authority(int c) {
  if (c == '@') {
    if (at_sign_seen_) buffer_.insert(0, "%40");
    at_sign_seen_ = true;
    // "For each codePoint in buffer": the first ':' switches from username to
    // password and is dropped; everything else is userinfo-percent-encoded.
    for (char byte : buffer_) {
      if (byte == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      append_percent_encoded(password_token_seen_ ? url_.password : url_.username, byte,
                             kUserinfoPercentEncodeSet);
    }
    buffer_.clear();
  } else if (c == kEof || c == '?' || c == '#' || is_slash(c)) {
    if (at_sign_seen_ && buffer_.empty()) return fail(kMissingHost);
    // "decrease pointer by buffer's code point length + 1, set buffer to the
    // empty string, and set state to host state" (bytes here, see above).
    pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = State::Host;
  } else {
    buffer_.push_back(static_cast<char>(c));
  }
  return {};
}

// URL Standard: host state
std::expected<void, ParseError> Parser::host(int c) {
  if (c == ':' && !inside_brackets_) {
    if (buffer_.empty()) return fail(kMissingHost);
    auto parsed = parse_host(buffer_, !special_);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    url_.host = std::move(*parsed);
    buffer_.clear();
    state_ = State::Port;
  } else if (c == kEof || c == '?' || c == '#' || is_slash(c)) {
    --pointer_;
    if (special_ && buffer_.empty()) return fail(kMissingHost);
    auto parsed = parse_host(buffer_, !special_);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    url_.host = std::move(*parsed);
    buffer_.clear();
    state_ = State::PathStart;
  } else {
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    buffer_.push_back(static_cast<char>(c));
  }
  return {};
}

// URL Standard: port state
std::expected<void, ParseError> Parser::port(int c) {
  if (c != kEof && is_ascii_digit(static_cast<char>(c))) {
    buffer_.push_back(static_cast<char>(c));
    return {};
  }
  if (c == kEof || c == '?' || c == '#' || is_slash(c)) {
    if (!buffer_.empty()) {
      // "Let port be the mathematical integer value that is represented by
      // buffer in radix-10 using ASCII digits for digits with values 0
      // through 9. If port is greater than 2^16 − 1, [...] return failure."
      // Checked digit by digit, so that leading zeros and long input cannot
      // overflow.
      std::uint32_t value = 0;
      for (char digit : buffer_) {
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
        if (value > 65535) return fail(kInvalidPort);
      }
      const auto number = static_cast<std::uint16_t>(value);
      if (default_port(url_.scheme) == number) {
        url_.port.reset();
      } else {
        url_.port = number;
      }
      buffer_.clear();
    }
    state_ = State::PathStart;
    --pointer_;
    return {};
  }
  return fail(kInvalidPort);
}

// URL Standard: file state
void Parser::file(int c) {
  set_scheme("file");
  url_.host.emplace();
  if (c == '/' || c == '\\') {
    state_ = State::FileSlash;
    return;
  }
  if (base_ != nullptr && base_->scheme == "file") {
    url_.host = base_->host;
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == '?') {
      start_query();
    } else if (c == '#') {
      start_fragment();
    } else if (c != kEof) {
      url_.query.reset();
      if (!starts_with_windows_drive_letter(from_pointer())) {
        shorten_path(url_);
      } else {
        url_.path.clear();
      }
      state_ = State::Path;
      --pointer_;
    }
    return;
  }
  state_ = State::Path;
  --pointer_;
}

// URL Standard: file slash state
void Parser::file_slash(int c) {
  if (c == '/' || c == '\\') {
    state_ = State::FileHost;
    return;
  }
  if (base_ != nullptr && base_->scheme == "file") {
    url_.host = base_->host;
    if (!starts_with_windows_drive_letter(from_pointer()) &&
        is_normalized_windows_drive_letter(first_segment(base_->path))) {
      append_segment(url_.path, first_segment(base_->path));
    }
  }
  state_ = State::Path;
  --pointer_;
}

// URL Standard: file host state
std::expected<void, ParseError> Parser::file_host(int c) {
  if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
    buffer_.push_back(static_cast<char>(c));
    return {};
  }
  --pointer_;
  if (is_windows_drive_letter(buffer_)) {
    // "file://C:/" names a drive, not a host: the buffer becomes the first
    // path segment.
    state_ = State::Path;
  } else if (buffer_.empty()) {
    url_.host.emplace();
    state_ = State::PathStart;
  } else {
    auto parsed = parse_host(buffer_, !special_);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    if (*parsed == "localhost") parsed->clear();
    url_.host = std::move(*parsed);
    buffer_.clear();
    state_ = State::PathStart;
  }
  return {};
}

// URL Standard: path start state
void Parser::path_start(int c) {
  if (special_) {
    state_ = State::Path;
    if (c != '/' && c != '\\') --pointer_;
  } else if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != kEof) {
    state_ = State::Path;
    if (c != '/') --pointer_;
  }
}

// URL Standard: path state
void Parser::path(int c) {
  // "If one of the following is true: c is the EOF code point or U+002F (/);
  // url is special and c is U+005C (\); state override is not given and c is
  // U+003F (?) or U+0023 (#)":
  if (c == kEof || is_slash(c) || c == '?' || c == '#') {
    const bool slash = is_slash(c);
    if (is_double_dot_segment(buffer_)) {
      shorten_path(url_);
      if (!slash) append_segment(url_.path, "");
    } else if (is_single_dot_segment(buffer_) && !slash) {
      append_segment(url_.path, "");
    } else if (!is_single_dot_segment(buffer_)) {
      // "If url's scheme is "file", url's path is empty, and buffer is a
      // Windows drive letter, then replace the second code point in buffer
      // with U+003A (:)."
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) {
        buffer_[1] = ':';
      }
      append_segment(url_.path, buffer_);
    }
    buffer_.clear();
    if (c == '?') start_query();
    if (c == '#') start_fragment();
    return;
  }
  append_percent_encoded(buffer_, static_cast<char>(c), kPathPercentEncodeSet);
}

}  // namespace

std::expected<Url, ParseError> basic_parse(std::string_view input, const Url* base) {
  const UrlRecord* base_record = base ? &detail::UrlAccess::record(*base) : nullptr;
  return Parser(preprocess(input), base_record).run();
}

}  // namespace vibrel::url
