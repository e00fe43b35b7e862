#include "shell/url/idna.h"

#include <idn2.h>

#include <algorithm>
#include <vector>

#include "shell/url/punycode.h"
#include "shell/url/utf8.h"

namespace velinto::url {

namespace {

// libidn2 is stricter than the standard's profile in two ways that masking undoes:
//  - it always applies IDNA2008's hyphen rules (no leading or trailing '-', no "--" in
//    the third and fourth places), which the standard turns off;
//  - its non-transitional mode adds IDNA2008's own bans (symbols and emoji), while its
//    transitional mode is plain UTS #46 but maps ß to "ss" and ς to σ.
// So hyphens, ß and ς are handed to libidn2's transitional mode as stand-ins and put
// back afterwards. Each stand-in is, like what it replaces, accepted by libidn2 in both
// modes, a starter that never composes under NFC, and of the same Bidi behaviour
// ('-' ES and U+30FB ON are both allowed inside a label, neither at its ends; ß, ς and
// the Yi syllables are all L). A piece already holding a stand-in, or something that
// maps to it, is not masked for that character.
struct StandIn {
  bool (*replaces)(char32_t);  // the code points it stands for (after mapping: `original`)
  char32_t original;
  char32_t stand_in;
  char32_t maps_to_stand_in;   // another code point UTS #46 maps to the stand-in, or 0
};

// '-' and the characters UTS #46 maps to it.
bool maps_to_hyphen(char32_t c) { return c == U'-' || c == 0xFE63 || c == 0xFF0D; }
bool is_sharp_s(char32_t c) { return c == 0xDF; }
bool is_final_sigma(char32_t c) { return c == 0x3C2; }

constexpr StandIn kStandIns[] = {
    {maps_to_hyphen, U'-', 0x30FB, 0xFF65},  // KATAKANA MIDDLE DOT (and its half-width form)
    {is_sharp_s, 0xDF, 0xA001, 0},          // YI SYLLABLE IX
    {is_final_sigma, 0x3C2, 0xA002, 0},     // YI SYLLABLE I
};

// U+002E and the characters UTS #46 maps to it. Labels are independent after
// mapping, so the domain is cut here first and each piece processed on its own: an
// ASCII label then never meets libidn2's stricter checks.
bool is_label_separator(char32_t c) {
  return c == U'.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61;
}

// ZWNJ and ZWJ, the deviation characters that cannot be masked: their validity
// (CheckJoiners) depends on their neighbours, which only libidn2's non-transitional
// mode checks.
bool is_joiner(char32_t c) { return c == 0x200C || c == 0x200D; }

// Bidi classes EN and AN of the code points that can remain in a mapped label.
bool is_european_digit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= 0x6F0 && c <= 0x6F9) || (c >= 0x102E1 && c <= 0x102FB);
}
bool is_arabic_digit(char32_t c) {
  return (c >= 0x600 && c <= 0x605) || (c >= 0x660 && c <= 0x669) || c == 0x66B || c == 0x66C ||
         c == 0x6DD || c == 0x890 || c == 0x891 || c == 0x8E2 || (c >= 0x10D30 && c <= 0x10D39) ||
         (c >= 0x10E60 && c <= 0x10E7E);
}

bool is_ascii(std::u32string_view text) {
  return std::ranges::all_of(text, [](char32_t c) { return c < 0x80; });
}

char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 0x20 : c; }

bool starts_with_ace_prefix(std::u32string_view label) {
  return label.size() >= 4 && ascii_lower(label[0]) == U'x' && ascii_lower(label[1]) == U'n' &&
         label[2] == U'-' && label[3] == U'-';
}

std::string ascii_narrow(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) out.push_back(static_cast<char>(c));
  return out;
}

using Labels = std::vector<std::u32string>;

std::optional<Labels> process_piece(std::u32string_view piece);

// UTS #46 processing of an ASCII "xn--" label, lower-cased: the decoded label must be
// non-empty, not all ASCII, and already valid (mapping and NFC leave it unchanged).
std::optional<std::u32string> decode_ace_label(std::u32string_view label) {
  auto decoded = punycode_decode(ascii_narrow(label.substr(4)));
  if (!decoded || decoded->empty() || is_ascii(*decoded)) return std::nullopt;
  // Terminates: a decoded label is always shorter than its Punycode form.
  auto again = process_piece(*decoded);
  if (!again || again->size() != 1 || again->front() != *decoded) return std::nullopt;
  return decoded;
}

// libidn2 on one piece; the result as libidn2 writes it (ASCII, "xn--" labels).
std::optional<std::string> idn2_lookup(const std::string& utf8, int flags) {
  uint8_t* out = nullptr;
  const int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(utf8.c_str()), &out, flags);
  if (rc != IDN2_OK) return std::nullopt;
  std::string result(reinterpret_cast<const char*>(out));
  idn2_free(out);
  return result;
}

// UTS #46 processing of a run of the domain without separators; the processed labels
// in Unicode form. The piece holds no NUL (forbidden code points are refused first).
std::optional<Labels> process_piece(std::u32string_view piece) {
  if (is_ascii(piece)) {
    std::u32string lower(piece);
    std::ranges::transform(lower, lower.begin(), ascii_lower);
    if (!starts_with_ace_prefix(lower)) return Labels{std::move(lower)};
    auto decoded = decode_ace_label(lower);
    if (!decoded) return std::nullopt;
    return Labels{std::move(*decoded)};
  }

  std::u32string input(piece);
  bool masked[std::size(kStandIns)] = {};
  for (size_t i = 0; i < std::size(kStandIns); ++i) {
    const StandIn& s = kStandIns[i];
    masked[i] = std::ranges::any_of(input, s.replaces) &&
                std::ranges::none_of(input, [&](char32_t c) {
                  return c == s.stand_in || (s.maps_to_stand_in != 0 && c == s.maps_to_stand_in);
                });
    if (masked[i]) std::ranges::replace_if(input, s.replaces, s.stand_in);
  }
  const std::string utf8 = utf8_encode(input);

  // Joiners (and an unmaskable ß or ς) need non-transitional mode, with IDNA2008's
  // extra bans. libidn2's A-label round trip check refuses labels with ASCII symbols
  // such as '&', which the standard allows; A-labels are checked here instead.
  const bool non_transitional =
      std::ranges::any_of(input, is_joiner) || std::ranges::any_of(input, is_sharp_s) ||
      std::ranges::any_of(input, is_final_sigma);
  auto mapped = idn2_lookup(utf8, (non_transitional ? IDN2_NONTRANSITIONAL : IDN2_TRANSITIONAL) |
                                      IDN2_NO_ALABEL_ROUNDTRIP);
  if (!mapped) return std::nullopt;
  if (!non_transitional) {
    // Transitional mode skips the Bidi rule; ask non-transitional mode for that verdict
    // alone (its other refusals are IDNA2008's, not the standard's).
    if (idn2_lookup_u8(reinterpret_cast<const uint8_t*>(utf8.c_str()), nullptr,
                       IDN2_NONTRANSITIONAL | IDN2_NO_ALABEL_ROUNDTRIP) == IDN2_BIDI) {
      return std::nullopt;
    }
  }

  Labels labels;
  std::string_view rest = *mapped;
  while (true) {
    const size_t dot = rest.find('.');
    const std::string_view ascii = rest.substr(0, dot);
    std::u32string label;
    if (ascii.size() >= 4 && ascii.starts_with("xn--")) {
      auto decoded = punycode_decode(ascii.substr(4));
      if (!decoded) return std::nullopt;
      label = std::move(*decoded);
    } else {
      label = utf8_decode(ascii);
    }
    for (size_t i = 0; i < std::size(kStandIns); ++i) {
      if (masked[i]) std::ranges::replace(label, kStandIns[i].stand_in, kStandIns[i].original);
    }
    if (starts_with_ace_prefix(label)) {
      // Only restored hyphens can form a prefix that libidn2 did not see as one.
      if (!is_ascii(label)) return std::nullopt;
      auto decoded = decode_ace_label(label);
      if (!decoded) return std::nullopt;
      label = std::move(*decoded);
    }
    // Bidi rule 4, which libidn2 does not check: a label with Arabic-Indic digits is
    // right-to-left (or already invalid) and must not mix them with European ones.
    if (std::ranges::any_of(label, is_european_digit) && std::ranges::any_of(label, is_arabic_digit)) {
      return std::nullopt;
    }
    labels.push_back(std::move(label));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return labels;
}

}  // namespace

bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case 0x00: case 0x09: case 0x0A: case 0x0D: case U' ': case U'#': case U'/': case U':':
    case U'<': case U'>': case U'?': case U'@': case U'[': case U'\\': case U']': case U'^':
    case U'|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char32_t c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == U'%' || c == 0x7F;
}

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  const std::u32string text = utf8_decode(domain);
  // ASCII code points come out of mapping as they went in (or lower-cased), so a
  // forbidden one fails the final check anyway; refusing it here keeps NUL away from
  // libidn2's C strings.
  if (std::ranges::any_of(text, is_forbidden_domain_code_point)) return std::nullopt;

  std::string result;
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < text.size() && !is_label_separator(text[end])) ++end;
    auto labels = process_piece(std::u32string_view(text).substr(start, end - start));
    if (!labels) return std::nullopt;
    for (size_t i = 0; i < labels->size(); ++i) {
      if (i > 0) result.push_back('.');
      const std::u32string& label = (*labels)[i];
      if (is_ascii(label)) {
        result += ascii_narrow(label);
      } else {
        auto encoded = punycode_encode(label);
        if (!encoded) return std::nullopt;
        result += "xn--" + *encoded;
      }
    }
    if (end == text.size()) break;
    result.push_back('.');
    start = end + 1;
  }
  if (result.empty()) return std::nullopt;
  if (std::ranges::any_of(result, [](char c) {
        return is_forbidden_domain_code_point(static_cast<unsigned char>(c));
      })) {
    return std::nullopt;
  }
  return result;
}

}  // namespace velinto::url
