/*
 * Converts a label of code points to Punycode and back, using the RFC 3492 parameters below. The
 * ASCII code points are stored first, followed by one variable-length number for each non-ASCII
 * code point, taken in rising code point order. Both directions share threshold and adapt. The
 * decoder must therefore adapt its bias after each insertion exactly as the encoder did.
 * Arithmetic stays in uint32_t and is checked first, so overflow returns nullopt.
 */
#include "shell/url/punycode.h"

#include <cstdint>
#include <limits>

namespace velinto::url {

namespace {

constexpr uint32_t kBase = 36;
constexpr uint32_t kTMin = 1;
constexpr uint32_t kTMax = 26;
constexpr uint32_t kSkew = 38;
constexpr uint32_t kDamp = 700;
constexpr uint32_t kInitialBias = 72;
constexpr uint32_t kInitialN = 0x80;
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

// delta is divided by kDamp after the first insertion and halved after later ones, then grows by
// its share over num_points. The loop counts divisions by 35 until delta is 455 or less, and the
// result becomes the next bias.
uint32_t adapt(uint32_t delta, uint32_t num_points, bool first_time) {
  delta = first_time ? delta / kDamp : delta / 2;
  delta += delta / num_points;
  uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// This clamps k - bias into [kTMin, kTMax]. With bias 72: k=36 gives 1, k=90 gives 18, and k=108
// gives 26.
uint32_t threshold(uint32_t k, uint32_t bias) {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

// Digits 0–25 become 'a'–'z' and 26–35 become '0'–'9', always in lower case.
char encode_digit(uint32_t d) {
  return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

std::optional<uint32_t> decode_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0' + 26);
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
  return std::nullopt;
}

bool is_scalar_value(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

std::optional<std::string> punycode_encode(std::u32string_view label) {
  std::string out;
  for (char32_t c : label) {
    if (!is_scalar_value(c)) return std::nullopt;
    if (c < 0x80) out.push_back(static_cast<char>(c));
  }
  const auto basic_count = static_cast<uint32_t>(out.size());
  uint32_t handled = basic_count;
  // The '-' is written only after a basic part, so U+0080 alone encodes as "a".
  if (basic_count > 0) out.push_back('-');

  uint32_t n = kInitialN;
  uint32_t delta = 0;
  uint32_t bias = kInitialBias;
  while (handled < label.size()) {
    uint32_t m = kMax;
    for (char32_t c : label) {
      if (c >= n && c < m) m = c;
    }
    // This checks that (m - n) * (handled + 1) fits in what is left of delta before adding it.
    if (m - n > (kMax - delta) / (handled + 1)) return std::nullopt;
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : label) {
      // Each lower code point, basic or already handled, adds one to delta. A wrap to zero means
      // overflow.
      if (c < n && ++delta == 0) return std::nullopt;
      if (c != n) continue;
      uint32_t q = delta;
      // A digit below the threshold t ends the number.
      for (uint32_t k = kBase;; k += kBase) {
        const uint32_t t = threshold(k, bias);
        if (q < t) break;
        out.push_back(encode_digit(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      out.push_back(encode_digit(q));
      // first_time holds only after the first non-basic code point.
      bias = adapt(delta, handled + 1, handled == basic_count);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

std::optional<std::u32string> punycode_decode(std::string_view encoded) {
  std::u32string out;
  size_t start = 0;
  // Everything before the last '-' is the basic part, copied as it is and required to be ASCII.
  if (auto delimiter = encoded.rfind('-'); delimiter != std::string_view::npos) {
    for (size_t i = 0; i < delimiter; ++i) {
      const auto c = static_cast<unsigned char>(encoded[i]);
      if (c >= 0x80) return std::nullopt;
      out.push_back(c);
    }
    // RFC 3492 6.2: the basic part exists only when the delimiter is not first.
    start = delimiter > 0 ? delimiter + 1 : 0;
  }

  uint32_t n = kInitialN;
  uint32_t i = 0;
  uint32_t bias = kInitialBias;
  for (size_t in = start; in < encoded.size();) {
    const uint32_t old_i = i;
    uint32_t w = 1;
    for (uint32_t k = kBase;; k += kBase) {
      if (in >= encoded.size()) return std::nullopt;
      auto digit = decode_digit(encoded[in++]);
      if (!digit) return std::nullopt;
      // This checks that digit * w fits before adding it to i.
      if (*digit > (kMax - i) / w) return std::nullopt;
      i += *digit * w;
      const uint32_t t = threshold(k, bias);
      if (*digit < t) break;
      if (w > kMax / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    // length counts the code point about to be inserted, so i / length is how far n advances and i
    // % length is where it goes.
    const auto length = static_cast<uint32_t>(out.size() + 1);
    bias = adapt(i - old_i, length, old_i == 0);
    if (i / length > kMax - n) return std::nullopt;
    n += i / length;
    i %= length;
    // This rejects results that fall back into ASCII, surrogates, and values beyond U+10FFFF.
    if (n < 0x80 || !is_scalar_value(n)) return std::nullopt;
    out.insert(out.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return out;
}

}  // namespace velinto::url
