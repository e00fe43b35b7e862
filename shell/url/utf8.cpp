/*
 * Converts between UTF-8 bytes and Unicode code points. utf8_decode walks the bytes with a small
 * state machine: a lead byte sets how many continuation bytes must follow and the allowed range of
 * the first one. A byte outside that range ends the sequence with one U+FFFD and is read again as
 * a new lead. utf8_encode feeds each code point through utf8_append, and utf8_sanitize runs decode
 * then encode only when some byte is 0x80 or above.
 */
#include "shell/url/utf8.h"

#include <cstdint>

namespace velinto::url {

std::u32string utf8_decode(std::string_view bytes) {
  std::u32string out;
  // Each consumed byte adds at most one code point, so the byte count is an upper bound.
  out.reserve(bytes.size());
  char32_t code_point = 0;
  int needed = 0;
  int seen = 0;
  // Range the next continuation byte must fall in; only the first continuation after E0, ED, F0 or
  // F4 narrows it.
  uint8_t lower = 0x80;
  uint8_t upper = 0xBF;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (needed == 0) {
      ++i;
      if (b <= 0x7F) {
        out.push_back(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        // C0 and C1 are left to the else branch, since they could only start overlong forms of
        // ASCII.
        code_point = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        // E0 80 80 would be an overlong zero and is cut off by lower 0xA0; ED A0 80 would be the
        // surrogate D800 and is cut off by upper 0x9F.
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
        code_point = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        // F0 with lower 0x90 rules out forms below 0x10000, and F4 with upper 0x8F caps the result
        // at 0x10FFFF.
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = b & 0x07;
      } else {
        // Stray continuation bytes 80–BF and the bytes C0, C1 and F5–FF each give one U+FFFD.
        out.push_back(kReplacementCharacter);
      }
      continue;
    }
    if (b < lower || b > upper) {
      // The broken sequence ends here; this byte starts afresh (not consumed).
      code_point = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.push_back(kReplacementCharacter);
      continue;
    }
    ++i;
    // The narrowed bounds apply to the first continuation only.
    lower = 0x80;
    upper = 0xBF;
    // C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    code_point = (code_point << 6) | (b & 0x3F);
    if (++seen == needed) {
      out.push_back(code_point);
      code_point = 0;
      needed = seen = 0;
    }
  }
  // A sequence cut off by the end of input gives one final U+FFFD.
  if (needed != 0) out.push_back(kReplacementCharacter);
  return out;
}

void utf8_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // For 0xE9: 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) utf8_append(out, c);
  return out;
}

std::string utf8_sanitize(std::string_view bytes) {
  for (unsigned char c : bytes) {
    // Input that is all ASCII is already valid UTF-8 and is copied as it is.
    if (c >= 0x80) return utf8_encode(utf8_decode(bytes));
  }
  return std::string(bytes);
}

}  // namespace velinto::url
