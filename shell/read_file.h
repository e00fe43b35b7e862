// Reading a whole file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace velinto {

// The most one read of a notes-folder file answers: four times the largest image the
// page stores (15 MiB), and far above any page, history or tree file. A larger file is
// refused rather than loaded whole into memory and sent on.
inline constexpr std::size_t kMaxNotesFileBytes = 64 * 1024 * 1024;

// The failure of `read_regular_file_beneath` for a FIFO, device or socket in the place of
// a file (not an errno value).
inline constexpr int kNotRegularFile = -1;
// What a refused read says of such a name, after the words naming what could not be read.
inline constexpr std::string_view kNotRegularFileText = "bu ad bir dosyanın değil, bir kanalın ya da aygıtın adı.";

// The file's bytes, or the errno value of the failure (ENOENT for a missing file,
// EISDIR for a folder). Interrupted reads are repeated.
[[nodiscard]] std::expected<std::string, int> read_file(const std::filesystem::path& file);

// Everything left to read from `fd` (not closed here). More than `limit` bytes fails with
// EFBIG, so a file that grows while it is read cannot take all memory.
[[nodiscard]] std::expected<std::string, int> read_open_file(
    int fd, std::size_t limit = std::numeric_limits<std::size_t>::max(), std::size_t size_hint = 0);

// The regular file `relative` beneath the open folder `root`, opened without following
// a link at any position and without waiting (a FIFO or device in its place cannot block:
// it fails with kNotRegularFile). Errors: ENOENT or ENOTDIR when it does not exist,
// EISDIR for a folder, ELOOP for a link, EFBIG above `limit`, or another errno value.
// `info`, when given, receives the file's status as it was opened (owner, mode).
[[nodiscard]] std::expected<std::string, int> read_regular_file_beneath(int root, std::string_view relative,
                                                                       std::size_t limit = kMaxNotesFileBytes,
                                                                       struct stat* info = nullptr);

}  // namespace velinto
