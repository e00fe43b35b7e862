// The relay's answer to the page: the frame read back field by field must give what went
// in (the page reads it with exactly this layout).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_input.h"
#include "shell/commands/relay_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velinto::fuzz::check;
  namespace commands = velinto::commands;
  // Fields: status (its first two bytes), content type, retry-after, body. An empty
  // header field stands for a header the response did not have.
  const auto fields = velinto::fuzz::split_fields(data, size, 4);
  commands::RelayResponse response;
  for (unsigned char c : fields[0].substr(0, 2)) response.status = static_cast<std::uint16_t>(response.status << 8 | c);
  if (!fields[1].empty()) response.content_type = std::string(fields[1]);
  if (!fields[2].empty()) response.retry_after = std::string(fields[2]);
  response.body = std::string(fields[3]);

  const auto frame = commands::encode_relay_answer(response);
  check(frame.size() >= 6, "the frame holds its fixed head");
  const std::uint16_t status = static_cast<std::uint16_t>(frame[0] << 8 | frame[1]);
  const std::uint32_t length = static_cast<std::uint32_t>(frame[2]) << 24 | static_cast<std::uint32_t>(frame[3]) << 16 |
                               static_cast<std::uint32_t>(frame[4]) << 8 | frame[5];
  check(status == response.status, "the status reads back");
  check(frame.size() - 6 >= length, "the header length stays inside the frame");
  const std::string_view header_json(reinterpret_cast<const char*>(frame.data()) + 6, length);
  const auto headers = nlohmann::json::parse(header_json, nullptr, false);
  check(headers.is_object(), "the headers are a JSON object");
  check(headers.contains("content-type") == response.content_type.has_value(), "content-type is there when given");
  check(headers.contains("retry-after") == response.retry_after.has_value(), "retry-after is there when given");
  check(headers.size() == static_cast<std::size_t>(response.content_type.has_value() + response.retry_after.has_value()),
        "no other header");
  const std::string_view body(reinterpret_cast<const char*>(frame.data()) + 6 + length, frame.size() - 6 - length);
  check(body == response.body, "the body reads back");
  return 0;
}
