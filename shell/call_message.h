// Decoding calls that arrive as messages from the web process's bridge module, and
// encoding their answers (see call_message_format.h for the wire form).
#pragma once

#include <glib.h>

#include <string>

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

// The answer's parameters, floating. Bytes answers are handed over without a copy.
[[nodiscard]] GVariant* encode(Result<bridge::Answer> answer);

}  // namespace velinto::call_message
