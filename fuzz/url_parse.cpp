// The URL parser and serialiser on any text. A URL read back from its own serialisation
// must come out the same: the relay, the navigation rule and the sign-in all hand on the
// serialised form and rely on it meaning what was checked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "shell/url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velinto::fuzz::check;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto url = velinto::url::parse(text);
  if (!url) return 0;
  const std::string href = url->href();
  const std::string origin = url->origin();
  const auto again = velinto::url::parse(href);
  check(again.has_value(), "a serialised URL parses");
  check(again->href() == href, "serialising is stable");
  check(again->origin() == origin, "the origin survives serialising");
  check(velinto::url::same_origin(*url, *again) == (origin != "null"), "same_origin agrees with origin()");
  return 0;
}
