#include "url/domain_to_ascii.h"

#include <unicode/uidna.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "url/bidi_rule.h"
#include "url/code_points.h"
#include "url/punycode.h"

namespace vibrel::url {
namespace {

constexpr std::string_view kIdnaUnavailable = "IDNA processing unavailable";
constexpr std::string_view kInvalidDomain = "invalid domain";
constexpr std::string_view kEmptyDomain = "empty host";
constexpr std::string_view kForbiddenCodePoint = "host contains a forbidden code point";

// With CheckHyphens off, hyphen placement is no error. With VerifyDnsLength
// off, empty and over-long labels and names are none either. ICU reports
// them regardless of its options, so they are masked out here.
constexpr std::uint32_t kHyphenErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
constexpr std::uint32_t kLengthErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

// An opened UTS #46 processor. ICU's processors are immutable and safe to
// share between threads, so each configuration is opened once per process.
// The right-to-left check is ours (bidi_rule.h): ICU's also rejects hosts
// such as "1.<Arabic>" that browsers accept.
class Uts46 {
 public:
  explicit Uts46(bool be_strict) {
    std::uint32_t options =
        UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
    if (be_strict) options |= UIDNA_USE_STD3_RULES;
    UErrorCode status = U_ZERO_ERROR;
    idna_ = uidna_openUTS46(options, &status);
    if (U_FAILURE(status)) idna_ = nullptr;
  }
  ~Uts46() {
    if (idna_) uidna_close(idna_);
  }
  Uts46(const Uts46&) = delete;
  Uts46& operator=(const Uts46&) = delete;

  const UIDNA* get() const { return idna_; }

 private:
  UIDNA* idna_ = nullptr;
};

const UIDNA* uts46(bool be_strict) {
  static const Uts46 lenient(false);
  static const Uts46 strict(true);
  return be_strict ? strict.get() : lenient.get();
}

// For an ASCII domain with no "xn--" label, lenient ToASCII only lower-cases.
bool is_plain_ascii_domain(std::string_view domain) {
  for (char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  std::size_t start = 0;
  while (start <= domain.size()) {
    std::size_t end = domain.find('.', start);
    if (end == std::string_view::npos) end = domain.size();
    const std::string_view label = domain.substr(start, end - start);
    if (label.size() >= 4 && to_ascii_lower(label[0]) == 'x' && to_ascii_lower(label[1]) == 'n' &&
        label[2] == '-' && label[3] == '-') {
      return false;
    }
    start = end + 1;
  }
  return true;
}

using IcuConversion = std::int32_t (*)(const UIDNA*, const char*, std::int32_t, char*, std::int32_t,
                                       UIDNAInfo*, UErrorCode*);

// Runs one ICU conversion, growing the output once if it does not fit; the
// info's error bits are returned for the caller to judge.
std::expected<std::string, ParseError> convert(IcuConversion conversion, const UIDNA* idna,
                                               std::string_view input, std::uint32_t& errors) {
  if (input.size() > INT32_MAX / 4) return std::unexpected(ParseError{std::string(kInvalidDomain)});
  const auto length = static_cast<std::int32_t>(input.size());
  std::string out(input.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t written = conversion(idna, input.data(), length, out.data(),
                                            static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status)) break;
    errors = info.errors;
    out.resize(static_cast<std::size_t>(written));
    return out;
  }
  return std::unexpected(ParseError{std::string(kInvalidDomain)});
}

bool has_ace_label(std::string_view domain) {
  return domain.starts_with("xn--") || domain.find(".xn--") != std::string_view::npos;
}

// The ASCII form of a processed domain: each label with non-ASCII code points
// becomes "xn--" and its Punycode. Fails when a label's Punycode overflows.
std::expected<std::string, ParseError> encode_labels(std::string_view unicode) {
  std::string ascii;
  ascii.reserve(unicode.size());
  std::vector<char32_t> label;
  std::size_t start = 0;
  while (start <= unicode.size()) {
    std::size_t end = unicode.find('.', start);
    if (end == std::string_view::npos) end = unicode.size();
    const std::string_view text = unicode.substr(start, end - start);
    if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      ascii.append(text);
    } else {
      label.clear();
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
      const auto length = static_cast<std::int32_t>(text.size());
      for (std::int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) return std::unexpected(ParseError{std::string(kInvalidDomain)});
        label.push_back(static_cast<char32_t>(c));
      }
      auto punycode = punycode_encode(label);
      if (!punycode) return std::unexpected(ParseError{std::string(kInvalidDomain)});
      ascii.append("xn--").append(*punycode);
    }
    if (end < unicode.size()) ascii.push_back('.');
    start = end + 1;
  }
  return ascii;
}

// Strict: ICU's ToASCII, with its DNS length checks. Lenient: the URL
// Standard sets no length limit, but ICU's ToASCII refuses a label of more than
// 1,000 code points with non-ASCII in it (its Punycode encoder's limit). So the
// lenient form runs ICU's ToUnicode, which is UTS #46 Processing alone (map,
// normalise, break into labels, decode and validate A-labels), and then does
// ToASCII's remaining step itself: "convert each label with non-ASCII
// characters to Punycode". The DNS length check that follows it is off.
std::expected<std::string, ParseError> run_uts46(std::string_view domain, bool be_strict) {
  const UIDNA* idna = uts46(be_strict);
  if (idna == nullptr) return std::unexpected(ParseError{std::string(kIdnaUnavailable)});
  std::uint32_t errors = 0;
  if (be_strict) {
    auto ascii = convert(uidna_nameToASCII_UTF8, idna, domain, errors);
    if (!ascii) return ascii;
    if ((errors & ~kHyphenErrors) != 0) {
      return std::unexpected(ParseError{std::string(kInvalidDomain)});
    }
    if (has_ace_label(*ascii)) {
      auto unicode = convert(uidna_nameToUnicodeUTF8, idna, *ascii, errors);
      if (!unicode || !passes_bidi_check(*unicode)) {
        return std::unexpected(ParseError{std::string(kInvalidDomain)});
      }
    }
    return ascii;
  }
  auto unicode = convert(uidna_nameToUnicodeUTF8, idna, domain, errors);
  if (!unicode) return unicode;
  if ((errors & ~(kHyphenErrors | kLengthErrors)) != 0) {
    return std::unexpected(ParseError{std::string(kInvalidDomain)});
  }
  auto ascii = encode_labels(*unicode);
  if (!ascii) return ascii;
  // Right-to-left text can only be inside A-labels of the ASCII form.
  if (has_ace_label(*ascii) && !passes_bidi_check(*unicode)) {
    return std::unexpected(ParseError{std::string(kInvalidDomain)});
  }
  return ascii;
}

}  // namespace

std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain, bool be_strict) {
  std::string result;
  if (!be_strict && is_plain_ascii_domain(domain)) {
    result.reserve(domain.size());
    for (char c : domain) result.push_back(to_ascii_lower(c));
  } else {
    auto converted = run_uts46(domain, be_strict);
    if (!converted) return converted;
    result = std::move(*converted);
  }
  if (result.empty()) return std::unexpected(ParseError{std::string(kEmptyDomain)});
  for (char c : result) {
    if (is_forbidden_domain_code_point(c)) {
      return std::unexpected(ParseError{std::string(kForbiddenCodePoint)});
    }
  }
  return result;
}

}  // namespace vibrel::url
