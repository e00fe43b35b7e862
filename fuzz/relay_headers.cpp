// The request headers the page hands the relay: the JSON object and the checks each
// name and value pass before anything is sent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "shell/commands/relay_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velinto::fuzz::check;
  namespace commands = velinto::commands;
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const auto headers = commands::parse_header_object(json);
  if (!headers) return 0;
  for (const auto& [name, value] : *headers) {
    check(commands::same_header_name(name, name), "a name is the same as itself");
    if (commands::is_header_value(value)) {
      check(value.find_first_of("\r\n") == std::string_view::npos, "a value passed on holds no line break");
      check(value.find('\0') == std::string_view::npos, "a value passed on holds no NUL");
    }
    if (commands::is_header_name(name)) {
      check(name.find_first_of(":\r\n \t") == std::string_view::npos, "a name passed on cannot end itself");
    }
  }
  return 0;
}
