#include "shell/assets/embedded.h"

// Defined by the generated assembler file (cmake/assets.cmake), which .incbin's the blob.
extern "C" const std::uint8_t velinto_embedded_assets_begin[];
extern "C" const std::uint8_t velinto_embedded_assets_end[];

namespace velinto::assets {

std::span<const std::uint8_t> embedded_blob() noexcept {
  return {velinto_embedded_assets_begin, velinto_embedded_assets_end};
}

}  // namespace velinto::assets
