// A command call as the page's invoke function sends it over the app scheme: path,
// method, content type, call marker, packed headers and body, in any combination.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_input.h"
#include "shell/ipc_transport.h"

namespace {

// A field never holds a NUL (NUL ends it), so a field of the one byte 0x01 stands for a
// header the request did not have.
std::optional<std::string_view> optional_field(std::string_view field) {
  if (field == "\x01") return std::nullopt;
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velinto::fuzz::check;
  const auto fields = velinto::fuzz::split_fields(data, size, 6);
  const velinto::ipc::IpcRequest request{.path = fields[0],
                                         .method = fields[1],
                                         .content_type = optional_field(fields[2]),
                                         .marker = optional_field(fields[3]),
                                         .packed_headers = optional_field(fields[4]),
                                         .body = std::string(fields[5])};
  const auto call = velinto::ipc::decode_call(request);
  if (!call) {
    check(!call.error().empty(), "a refusal names its reason");
    return 0;
  }
  check(request.method == "POST" && request.marker == velinto::ipc::kCallMarkerValue, "only marked POSTs are calls");
  check(!call->command.empty() && call->command.find('/') == std::string::npos, "a command name is one segment");
  // Encoding an answer must take whatever a call can carry: echo the arguments and headers.
  const auto payload = velinto::ipc::encode_answer(velinto::bridge::Answer(call->payload));
  const auto headers = velinto::ipc::encode_answer(velinto::bridge::Answer(velinto::bridge::Json(call->headers)));
  check(!headers.body.empty(), "a JSON answer has a body");
  if (const auto* bytes = std::get_if<velinto::bridge::Bytes>(&call->payload)) {
    check(payload.body.size() == bytes->size(), "bytes go back as they came");
  }
  return 0;
}
