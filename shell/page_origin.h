// The origin of a page address, as the access rule compares it.
#pragma once

#include <string>
#include <string_view>

namespace velinto {

// "scheme://host[:port]" for the app's own scheme and for http(s); "null" for anything
// else or anything that does not parse.
[[nodiscard]] std::string page_origin(std::string_view address);

}  // namespace velinto
