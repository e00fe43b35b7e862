/*
 * Percent-encodes text one byte at a time against one encode set, and decodes "%XX" triples back
 * to bytes. in_set decides which bytes are in a set. Every byte outside 0x20–0x7E is in every set,
 * so each byte of a multi-byte UTF-8 sequence is encoded on its own. Which printable bytes are
 * encoded depends on the set. percent_encode wraps the append form, which lets a caller build one
 * string from several pieces.
 */
#include "shell/url/percent.h"

#include <cstdint>
#include <optional>

namespace velinto::url {

namespace {

bool in_set(uint8_t b, EncodeSet set) {
  if (b < 0x20 || b > 0x7E) return true;
  switch (set) {
    case EncodeSet::kC0Control:
      return false;
    case EncodeSet::kFragment:
      return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    case EncodeSet::kQuery:
      return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
    case EncodeSet::kSpecialQuery:
      return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>' || b == '\'';
    case EncodeSet::kPath:
      return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>' || b == '?' || b == '`' || b == '{' ||
             b == '}';
    case EncodeSet::kUserinfo:
      // kUserinfo leaves the first switch instead of returning, so it is the only set that reaches
      // the wider list below.
      break;
  }
  switch (b) {
    case ' ': case '"': case '#': case '/': case ':': case ';': case '<': case '=':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '`':
    case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

std::optional<uint8_t> hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

}  // namespace

void percent_encode_append(std::string& out, std::string_view text, EncodeSet set) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (in_set(b, set)) {
      out.push_back('%');
      // High nibble first, with upper-case digits: byte 0xC5 becomes "%C5".
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  std::string out;
  percent_encode_append(out, text, set);
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must exist, so a '%' in either of the last two positions is copied
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      auto high = hex_value(text[i + 1]);
      auto low = hex_value(text[i + 2]);
      if (high && low) {
        out.push_back(static_cast<char>((*high << 4) | *low));
        // This skips the two digits, and the loop's ++i moves past them. A decoded '%' is not
        // decoded again: "%2541" gives "%41", and "%41%" gives "A%".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace velinto::url
