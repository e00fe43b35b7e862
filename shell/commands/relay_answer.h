// The byte layout of the relay's answer to the page. All integers big-endian:
//   offset 0      2 bytes   HTTP status, unsigned
//   offset 2      4 bytes   L, length of the header JSON, unsigned
//   offset 6      L bytes   header JSON: compact UTF-8 object holding, in this order and
//                           only when the response had them, "content-type" and
//                           "retry-after" with their values as text ("{}", L = 2, when neither)
//   offset 6 + L  the rest  the response body
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velinto::commands {

struct RelayResponse {
  std::uint16_t status = 0;
  std::optional<std::string> content_type;
  std::optional<std::string> retry_after;
  std::string body;
};

[[nodiscard]] std::vector<std::uint8_t> encode_relay_answer(const RelayResponse& response);

}  // namespace velinto::commands
