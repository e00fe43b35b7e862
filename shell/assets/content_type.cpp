#include "shell/assets/content_type.h"

#include <algorithm>
#include <array>

namespace velinto::assets {

namespace {

struct ByExtension {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array kPageTypes{
    ByExtension{".html", "text/html"},
    ByExtension{".js", "text/javascript"},
    ByExtension{".css", "text/css"},
    ByExtension{".svg", "image/svg+xml"},
};

// `magic` at the start, and `tag` at `tag_offset` when given (RIFF containers name their
// kind after the chunk size).
struct ByMagic {
  std::string_view magic;
  std::string_view type;
  std::string_view tag = {};
  std::size_t tag_offset = 0;
};

// Fonts keep one type for both WOFF versions: the webview only needs to see a font.
constexpr std::array kMagicTypes{
    ByMagic{"wOFF", "application/font-woff"},
    ByMagic{"wOF2", "application/font-woff"},
    ByMagic{"\x89PNG\r\n\x1a\n", "image/png"},
    ByMagic{"\xFF\xD8\xFF", "image/jpeg"},
    ByMagic{"GIF87a", "image/gif"},
    ByMagic{"GIF89a", "image/gif"},
    ByMagic{"RIFF", "image/webp", "WEBP", 8},
    ByMagic{std::string_view("\x00\x00\x01\x00", 4), "image/x-icon"},
    ByMagic{std::string_view("\x00" "asm", 4), "application/wasm"},
};

bool has_bytes(std::span<const std::uint8_t> content, std::size_t offset, std::string_view magic) {
  if (content.size() < offset + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), content.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char m, std::uint8_t c) { return static_cast<std::uint8_t>(m) == c; });
}

}  // namespace

std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> content) {
  for (const ByExtension& known : kPageTypes) {
    if (path.ends_with(known.extension)) return known.type;
  }
  for (const ByMagic& known : kMagicTypes) {
    if (has_bytes(content, 0, known.magic) &&
        (known.tag.empty() || has_bytes(content, known.tag_offset, known.tag))) {
      return known.type;
    }
  }
  if (path.ends_with(".json")) return "application/json";
  return "application/octet-stream";
}

}  // namespace velinto::assets
