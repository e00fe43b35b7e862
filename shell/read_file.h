// Reading a whole file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velinto {

// The file's bytes, or the errno value of the failure (ENOENT for a missing file,
// EISDIR for a folder). Interrupted reads are repeated.
[[nodiscard]] std::expected<std::string, int> read_file(const std::filesystem::path& file);

}  // namespace velinto
