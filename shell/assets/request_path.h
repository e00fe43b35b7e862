// Request paths of the app origin as the webview hands them over.
#pragma once

#include <string_view>

namespace velinto::assets {

// The path without its query ("?...") and fragment ("#...").
[[nodiscard]] constexpr std::string_view path_without_query(std::string_view request_path) {
  return request_path.substr(0, request_path.find_first_of("?#"));
}

}  // namespace velinto::assets
