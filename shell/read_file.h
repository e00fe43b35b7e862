// Reading a whole file.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>

namespace velinto {

// The file's bytes, or the errno value of the failure (ENOENT for a missing file,
// EISDIR for a folder). Interrupted reads are repeated.
[[nodiscard]] std::expected<std::string, int> read_file(const std::filesystem::path& file);

// Everything left to read from `fd` (not closed here). More than `limit` bytes fails with
// EFBIG, so a file that grows while it is read cannot take all memory.
[[nodiscard]] std::expected<std::string, int> read_open_file(
    int fd, std::size_t limit = std::numeric_limits<std::size_t>::max(), std::size_t size_hint = 0);

}  // namespace velinto
