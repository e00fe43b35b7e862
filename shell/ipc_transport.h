// The wire form of command calls between the page's invoke function and the bridge.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/bridge.h"
#include "shell/result.h"

namespace velinto::ipc {

// Every call of the page's invoke function carries this header with the value "1". A
// page cannot add it to a request another origin sends, nor to a `no-cors` request, and
// a cross-origin request that has it needs a preflight the shell never grants; so a
// request without it is not one of ours, whatever its Origin header says.
inline constexpr std::string_view kCallMarkerHeader = "X-Kavrak-Cagri";
inline constexpr std::string_view kCallMarkerValue = "1";

// The parts of an HTTP request that carry a call.
struct IpcRequest {
  std::string_view path;                        // "/__ipc/<percent-encoded command>"
  std::string_view method;
  std::optional<std::string_view> content_type;
  std::optional<std::string_view> marker;          // X-Kavrak-Cagri
  std::optional<std::string_view> packed_headers;  // X-Kavrak-Headers
  std::string body;
};

// Turns a request into a call. A non-POST, a missing call marker, a content type other
// than exactly application/json or application/octet-stream (refused before the body is
// looked at), a malformed command name, JSON that does not parse or is not an object, or
// malformed packed headers give a text naming the problem.
[[nodiscard]] Result<bridge::Call> decode_call(const IpcRequest& request);

// The two bodies a call may carry.
enum class PayloadKind { kJson, kBytes };

// The transport-free part of decoding: a command name (already decoded), its body of the
// given kind, and its headers as one JSON object of texts (when sent). A malformed command
// name, JSON that does not parse or is not an object, or malformed headers give a text
// naming the problem.
[[nodiscard]] Result<bridge::Call> decode_payload(std::string command, PayloadKind kind, std::string_view body,
                                                  std::optional<std::string_view> headers_json);

// An answer as the page reads it: its kind ("json", "bytes", "error") and its body (the
// JSON text, the raw bytes, or the failure text as a JSON string).
struct EncodedAnswer {
  std::string_view kind;
  std::string body;
};
[[nodiscard]] EncodedAnswer encode_answer_body(const Result<bridge::Answer>& answer);

struct IpcResponse {
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// The answer: JSON, raw bytes, or the failure text as a JSON string; the kind in
// X-Kavrak-Answer ("json", "bytes", "error").
[[nodiscard]] IpcResponse encode_answer(const Result<bridge::Answer>& answer);

// Decodes %XX escapes; nullopt for a malformed escape.
[[nodiscard]] std::optional<std::string> percent_decode(std::string_view text);

}  // namespace velinto::ipc
