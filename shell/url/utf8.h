// UTF-8 as the URL parser needs it: decoding with the Encoding Standard's error
// handling (each maximal invalid subsequence becomes one U+FFFD) and encoding.
#pragma once

#include <string>
#include <string_view>

namespace velinto::url {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

[[nodiscard]] std::u32string utf8_decode(std::string_view bytes);
[[nodiscard]] std::string utf8_encode(std::u32string_view text);
void utf8_append(std::string& out, char32_t c);
// `bytes` with every invalid sequence replaced by U+FFFD: always valid UTF-8.
[[nodiscard]] std::string utf8_sanitize(std::string_view bytes);

}  // namespace velinto::url
