// The request headers the page hands the relay.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velinto::commands {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The headers of a JSON object whose values are all strings, in the object's order;
// nullopt when the text is not such an object.
[[nodiscard]] std::optional<HeaderList> parse_header_object(std::string_view json);

// A field name as HTTP defines it: one or more token characters (RFC 9110, 5.1).
[[nodiscard]] bool is_header_name(std::string_view name);

// A field value HTTP can carry: tabs, visible ASCII, spaces and bytes from 0x80 up; no
// CR, LF, NUL or other control, so a value can never start a header of its own.
[[nodiscard]] bool is_header_value(std::string_view value);

// Host, Content-Length, Transfer-Encoding or Connection, in any case: the headers that
// say where a request goes and where it ends, which only the HTTP client may write.
[[nodiscard]] bool is_framing_header(std::string_view name);

// Whether two header names are the same (names are case-insensitive).
[[nodiscard]] bool same_header_name(std::string_view a, std::string_view b);

}  // namespace velinto::commands
