// The URL Standard's host parser and host serialiser: "[IPv6]", opaque hosts of
// non-special URLs, and domains (IDNA, then IPv4 when the domain ends in a number).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velinto::url {

// The serialised host for `input` (the raw host text of a URL, valid UTF-8), or
// nullopt when it is not a valid host. `is_opaque` is true for non-special URLs.
[[nodiscard]] std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace velinto::url
