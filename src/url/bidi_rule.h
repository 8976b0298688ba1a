#pragma once

#include <string_view>

namespace vibrel::url {

// The right-to-left check on a domain's Unicode form (UTF-8, labels mapped
// and A-labels decoded). A domain with no R, AL or AN code point passes.
// Otherwise each label must satisfy the six conditions of RFC 5893's Bidi
// Rule, except that plain letter-digit-hyphen labels are taken as they are,
// as long as none of them starts with a digit after a right-to-left label:
// the RFC guarantees such names display unambiguously, and "1.<Arabic>"
// hosts are accepted by browsers.
bool passes_bidi_check(std::string_view unicode_domain);

}  // namespace vibrel::url
