// Media types of the web application's files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velinto::assets {

// By extension for the page's own kinds (html, js, css, svg); for other files by their first
// bytes (WOFF, WOFF2, PNG, JPEG, GIF, WebP, ICO, WebAssembly), then json by extension, else
// "application/octet-stream". No charset parameter is added.
[[nodiscard]] std::string_view content_type_for(std::string_view path,
                                                std::span<const std::uint8_t> content);

}  // namespace velinto::assets
