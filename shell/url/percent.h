// Percent-encoding and -decoding of UTF-8 text, with the URL Standard's encode sets.
#pragma once

#include <string>
#include <string_view>

namespace velinto::url {

enum class EncodeSet {
  kC0Control,  // C0 controls and everything above U+007E (opaque hosts and paths)
  kUserinfo,   // the above plus space " # / : ; < = > ? @ [ \ ] ^ ` { | }
  kFragment,   // C0 controls and above U+007E, plus space " < > `
  kQuery,      // C0 controls and above U+007E, plus space " # < >
  kSpecialQuery,  // the query set plus '
  kPath,       // the query set plus ? ` { }
};

// Appends `text` (valid UTF-8) to `out`, every byte in `set` written as "%XX".
void percent_encode_append(std::string& out, std::string_view text, EncodeSet set);
[[nodiscard]] std::string percent_encode(std::string_view text, EncodeSet set);

// "%XX" with two hex digits becomes that byte; any other '%' stays as it is.
// The result may be invalid UTF-8.
[[nodiscard]] std::string percent_decode(std::string_view text);

}  // namespace velinto::url
