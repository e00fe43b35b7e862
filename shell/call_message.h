// Decoding calls that arrive as messages from the web process's bridge module, and
// encoding their answers (see call_message_format.h for the wire form).
#pragma once

#include <glib.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "shell/bridge.h"
#include "shell/result.h"

namespace velinto::call_message {

struct DecodedCall {
  bridge::Call call;
  std::string origin;  // the calling document's origin, as the module saw it
};

// The call a message's parameters carry. Parameters of another type, a body kind other
// than "json" or "bytes", and everything decode_payload refuses give a text naming it.
[[nodiscard]] Result<DecodedCall> decode(GVariant* parameters);

// An answer's kind and body; a bytes answer's body is the answer's own, not a copy.
class AnswerBody {
 public:
  explicit AnswerBody(Result<bridge::Answer> answer);
  [[nodiscard]] std::string_view kind() const { return kind_; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const;

  // The answer's parameters with the body inside, floating; the body is handed over, not copied.
  [[nodiscard]] GVariant* encode() &&;
  // The answer's parameters for a body sent as the message's first file, floating.
  [[nodiscard]] GVariant* encode_in_file() const;

 private:
  std::string_view kind_;
  std::variant<bridge::Bytes, std::string> body_;
};

}  // namespace velinto::call_message
