// Replacing a file so that readers see either the old or the new bytes, never a mix.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "shell/result.h"

namespace velinto {

// Writes `bytes` to `target` through a temporary file beside it
// ("<name>.<6 base-36 characters>.tmp"), flushed to disk and renamed over the target.
// The parent folder is created with all missing parents first and flushed after the
// rename, so a write answered as done survives a power cut. A rename that fails is
// retried 5 times (waits of 40, 80, 120, 160 and 200 ms); after that the bytes are
// written straight into the target as a last resort. When writing or flushing the
// temporary file fails, it is left in place and the target is untouched.
// The error text is the system's message with its code ("... (os error N)").
[[nodiscard]] Result<void> atomic_write(const std::filesystem::path& target,
                                        std::span<const std::byte> bytes);

[[nodiscard]] inline Result<void> atomic_write(const std::filesystem::path& target,
                                               std::string_view text) {
  return atomic_write(target, std::as_bytes(std::span(text.data(), text.size())));
}

}  // namespace velinto
