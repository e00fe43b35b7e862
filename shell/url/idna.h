// The URL Standard's "domain to ASCII" (beStrict = false): UTS #46 ToASCII with
// non-transitional processing, CheckJoiners and CheckBidi on, CheckHyphens,
// UseSTD3ASCIIRules and VerifyDnsLength off, then the empty-result and forbidden
// domain code point checks.
//
// libidn2 does the mapping, normalisation and validity work. Where it is stricter
// than that profile, idna.cpp adjusts (see there); what remains stricter:
//  - a label whose "xn--" form is longer than 63 octets, or a dot-free run of the
//    domain of 255 code points or more, is refused (libidn2's DNS limits);
//  - characters that libidn2's tables (Unicode 14) do not know are refused;
//  - a label holding ZWJ or ZWNJ also gets IDNA2008's ban on symbols and emoji.
// The Bidi rule is checked per label, for labels holding right-to-left characters
// (the standard checks every label of a domain that has one). An "xn--" label whose
// Punycode decodes to nothing or to ASCII only is refused, as UTS #46 (revision 31
// on) requires.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velinto::url {

// `domain` is UTF-8 (invalid sequences count as U+FFFD). nullopt = failure.
[[nodiscard]] std::optional<std::string> domain_to_ascii(std::string_view domain);

// True for the URL Standard's forbidden domain code points (ASCII only: no
// non-ASCII code point is forbidden).
[[nodiscard]] bool is_forbidden_domain_code_point(char32_t c);
[[nodiscard]] bool is_forbidden_host_code_point(char32_t c);

}  // namespace velinto::url
