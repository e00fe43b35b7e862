// What the sign-in listener reads from whatever arrives on its loopback port.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "shell/commands/signin_request.h"

// Checks only the parsers' invariants on arbitrary bytes. The first line is a prefix of the
// request with no line feed, and any redirect query comes unchanged from a "GET /?" line and stops
// before a space.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velinto::fuzz::check;
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  const std::string_view line = velinto::commands::first_request_line(request);
  check(request.starts_with(line), "the line is the start of the request");
  check(line.find('\n') == std::string_view::npos, "the line holds no line feed");
  const auto query = velinto::commands::redirect_query(line);
  if (query) {
    check(line.starts_with("GET /?"), "a redirect is a GET of the root with a query");
    // Offset 6 skips "GET /?", so the query must begin exactly where the line's query begins.
    check(line.substr(6).starts_with(*query), "the query comes as it arrived");
    check(query->find(' ') == std::string_view::npos, "the query stops at a space");
  }
  return 0;
}
