// Results of shell operations: a value or one error text meant for the user.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace velinto {

// Every command and every fallible helper answers a value or one Turkish text.
// No exception crosses a command; libraries that throw are caught at the call.
template <class T>
using Result = std::expected<T, std::string>;

[[nodiscard]] inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

// "<context>: <system message> (os error <code>)" for an errno value.
[[nodiscard]] std::string error_from_errno(std::string_view context, int err);
// The system message part alone: "<system message> (os error <code>)".
[[nodiscard]] std::string os_error_text(int err);

}  // namespace velinto
