// Punycode (RFC 3492), the label encoding behind "xn--" labels. libidn2 keeps its own
// codec private, and the IDNA code must re-encode labels it adjusted (see idna.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velinto::url {

// The Punycode form of `label` (without "xn--"); nullopt on arithmetic overflow or a
// code point that is not a Unicode scalar value.
[[nodiscard]] std::optional<std::string> punycode_encode(std::u32string_view label);
// The code points that `encoded` (without "xn--") stands for; nullopt when it is not
// valid Punycode. Digits are case-insensitive; basic code points keep their case.
[[nodiscard]] std::optional<std::u32string> punycode_decode(std::string_view encoded);

}  // namespace velinto::url
