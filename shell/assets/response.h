// The answer to one request of the app origin, before it becomes a platform response.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velinto::assets {

inline constexpr std::string_view kContentType = "Content-Type";
inline constexpr std::string_view kContentSecurityPolicy = "Content-Security-Policy";
inline constexpr std::string_view kContentTypeOptions = "X-Content-Type-Options";
inline constexpr std::string_view kCacheControl = "Cache-Control";

struct Header {
  std::string name;
  std::string value;
  bool operator==(const Header&) const = default;
};

// Headers keep their order and may repeat; names compare without regard to case, as in HTTP.
// Content-Type is an ordinary header here: the platform response must take it from the
// headers (WebKit ignores its separate content type once headers are set).
struct Response {
  int status = 200;
  std::vector<Header> headers;
  std::vector<std::uint8_t> body;

  // The first value of the header, or nullptr.
  [[nodiscard]] const std::string* header(std::string_view name) const;
  [[nodiscard]] std::size_t header_count(std::string_view name) const;
  // Removes every header of that name, then appends one.
  void set_header(std::string_view name, std::string value);
  void remove_header(std::string_view name);
};

}  // namespace velinto::assets
