/*
 * Packs a relay response into the layout of relay_answer.h: the status, the length of the header
 * JSON, the header JSON, and then the body, with integers written big-endian.
 */
#include "shell/commands/relay_answer.h"

#include <nlohmann/json.hpp>

namespace velinto::commands {

namespace {

void append_big_endian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  // Writes the most significant byte first: status 404 (0x0194) with 2 bytes gives 0x01, then
  // 0x94.
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::vector<std::uint8_t> encode_relay_answer(const RelayResponse& response) {
  nlohmann::ordered_json headers = nlohmann::ordered_json::object();
  if (response.content_type) headers["content-type"] = *response.content_type;
  if (response.retry_after) headers["retry-after"] = *response.retry_after;
  // A header value need not be UTF-8; such bytes become U+FFFD rather than failing.
  const std::string json = headers.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

  std::vector<std::uint8_t> out;
  // Six fixed bytes: two for the status and four for the JSON length.
  out.reserve(6 + json.size() + response.body.size());
  append_big_endian(out, response.status, 2);
  append_big_endian(out, json.size(), 4);
  out.insert(out.end(), json.begin(), json.end());
  out.insert(out.end(), response.body.begin(), response.body.end());
  return out;
}

}  // namespace velinto::commands
