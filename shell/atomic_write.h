// Replacing a file so that readers see either the old or the new bytes, never a mix.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace velinto {

// Writes `bytes` to the file `name` of the open folder `dir` through a temporary file
// beside it ("<name>.<6 base-36 characters>.tmp"), flushed to disk, renamed over `name`,
// and the folder flushed after the rename, so a write answered as done survives a power
// cut. The temporary file is created exclusively, without following a link, with the
// mode of the file it replaces (0666 less the umask for a new file). Every failure
// removes the temporary file and leaves `name` as it was: a failed rename is answered,
// never replaced by a write in place, which could only leave a torn file. A rename that
// fails with EBUSY is retried 5 times (waits of 40, 80, 120, 160 and 200 ms); other
// failures are final on this system.
// `mode`, when given, is the new file's mode exactly, whatever the replaced file had and
// whatever the umask (a secret must not stay readable because its old file was).
// The error text is the system's message with its code ("... (os error N)").
[[nodiscard]] Result<void> atomic_write_at(int dir, std::string_view name, std::span<const std::byte> bytes,
                                           std::optional<mode_t> mode = std::nullopt);

// The same for a path: its parent folder is created with all missing parents first.
[[nodiscard]] Result<void> atomic_write(const std::filesystem::path& target,
                                        std::span<const std::byte> bytes);

[[nodiscard]] inline Result<void> atomic_write(const std::filesystem::path& target,
                                               std::string_view text) {
  return atomic_write(target, std::as_bytes(std::span(text.data(), text.size())));
}

}  // namespace velinto
