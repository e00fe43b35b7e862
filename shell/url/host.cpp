/*
 * Turns the host text of a URL into its serialised form, or nullopt when the host is invalid.
 * Bracketed text is parsed as IPv6 into eight 16-bit pieces and written back with the longest zero
 * run compressed. Hosts of non-special URLs are only checked for forbidden code points and
 * percent-encoded. Any other host is percent-decoded and run through `domain_to_ascii`. If the
 * result ends in a numeric label, it must then parse as IPv4 and comes out as dotted decimal.
 */
#include "shell/url/host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "shell/url/idna.h"
#include "shell/url/percent.h"

namespace velinto::url {

namespace {

using Ipv6Address = std::array<uint16_t, 8>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a non-hex character. Callers test for a negative value and compare against the
// radix.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Always returns at least one part. A trailing dot gives an empty last part and ".." gives an
// empty middle one, so "1.2." becomes {"1", "2", ""}. On the final piece `dot` is npos, and
// `substr` clamps the length to the end.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// The IPv4 number parser: decimal, "0x" hex, or octal with a leading '0'. Values are
// held at a ceiling above 2^32: anything that large fails the range checks anyway.
std::optional<uint64_t> parse_ipv4_number(std::string_view text) {
  constexpr uint64_t kCeiling = uint64_t{1} << 40;
  // An empty label is never a number, so an empty part fails the whole IPv4 parse.
  if (text.empty()) return std::nullopt;
  unsigned radix = 10;
  // "0x" on its own leaves no digits, so the loop does not run and it yields 0.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
  }
  uint64_t value = 0;
  for (char c : text) {
    const int digit = hex_digit_value(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    // Clamping at 2^40 keeps `value * radix` below 2^44, so the product cannot overflow 64 bits
    // however long the text is.
    value = std::min(value * radix + static_cast<unsigned>(digit), kCeiling);
  }
  return value;
}

// One trailing empty label is ignored, so "foo.123." still ends in a number. The domains "" and
// "." do not. A last label like "0x1f" counts as well as a decimal one.
bool ends_in_a_number(std::string_view domain) {
  auto parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::ranges::all_of(last, is_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
  auto parts = split_on_dots(domain);
  // Only one trailing empty part is dropped, so "1.." keeps an empty part and fails below.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const uint64_t last_limit = uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= last_limit) return std::nullopt;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));

  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out.push_back('.');
  }
  return out;
}

// The IPv6 parser, step by step as the standard writes it.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  size_t piece_index = 0;
  std::optional<size_t> compress;
  size_t pointer = 0;
  // -1 marks the end of input, and each byte is read as unsigned so it can never equal -1.
  auto c = [&]() -> int { return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : -1; };
  auto remaining_starts_with = [&](char ch) {
    return pointer + 1 < input.size() && input[pointer + 1] == ch;
  };

  // A leading ':' must be part of "::". The compressed run then starts at piece 1.
  if (c() == ':') {
    if (!remaining_starts_with(':')) return std::nullopt;
    pointer += 2;
    compress = ++piece_index;
  }
  while (c() != -1) {
    if (piece_index == 8) return std::nullopt;
    // A ':' here is the second half of "::", since the first was consumed after the previous
    // piece. A second "::" fails.
    if (c() == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    // At most four hex digits are read. A fifth leaves a digit under the pointer, which the check
    // below refuses.
    while (length < 4 && c() != -1 && hex_digit_value(static_cast<char>(c())) >= 0) {
      value = value * 0x10 + static_cast<unsigned>(hex_digit_value(static_cast<char>(c())));
      ++pointer;
      ++length;
    }
    // Embedded IPv4: the pointer rewinds over the digits just read. The four decimal numbers must
    // fit in the last two pieces.
    if (c() == '.') {
      if (length == 0) return std::nullopt;
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (c() != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (c() == -1 || !is_digit(static_cast<char>(c()))) return std::nullopt;
        while (c() != -1 && is_digit(static_cast<char>(c()))) {
          const unsigned number = static_cast<unsigned>(c() - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            *ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        // Every second number completes one 16-bit piece, high byte first.
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    // A single ':' that ends the input fails. Any other character after a piece also fails.
    if (c() == ':') {
      ++pointer;
      if (c() == -1) return std::nullopt;
    } else if (c() != -1) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<uint16_t>(value);
    ++piece_index;
  }
  // The pieces written after the compress point are moved to the end of the address. For "::1",
  // compress is 1 and the 1 lands in piece 1; one swap moves it to piece 7, giving
  // 0:0:0:0:0:0:0:1.
  if (compress) {
    size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

// Lower-case hex pieces; the first longest run of two or more zero pieces becomes "::".
std::string serialize_ipv6(const Ipv6Address& address) {
  std::optional<size_t> compress;
  // Starting at 1 means a lone zero piece is never compressed. The strict comparison keeps the
  // first of two equally long runs.
  size_t best_length = 1;
  for (size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end;
  }

  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out = "[";
  for (size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // A run at the start writes "::". Elsewhere the previous piece already wrote its ':', so one
      // more is enough. The loop then skips the run, so all zeros but the last give "[::1]", and 1
      // followed by zeros gives "[1::]".
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    std::string piece;
    // Leading zeros are dropped, and a zero piece still writes "0".
    for (unsigned v = address[i]; v != 0 || piece.empty(); v >>= 4) piece.insert(piece.begin(), kHex[v & 0xF]);
    out += piece;
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  // Checked byte by byte. Bytes of multi-byte UTF-8 sequences are all above 0x7F, and none of them
  // is forbidden.
  if (std::ranges::any_of(input, [](char c) {
        return is_forbidden_host_code_point(static_cast<unsigned char>(c));
      })) {
    return std::nullopt;
  }
  return percent_encode(input, EncodeSet::kC0Control);
}

}  // namespace

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
  if (input.starts_with('[')) {
    // "[" alone and "[]" both fail: the first is too short, and the second gives `parse_ipv6` no
    // pieces.
    if (input.size() < 2 || !input.ends_with(']')) return std::nullopt;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  if (is_opaque) return parse_opaque_host(input);

  // Decoding comes first, so a percent-escaped label is processed by IDNA like literal text.
  auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii) return std::nullopt;
  // Once the last label is numeric, the host must be IPv4 with no fallback to a domain. For
  // example, "example.09" fails because "example" is not a number.
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

}  // namespace velinto::url
