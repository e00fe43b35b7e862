// The per-user key that seals vault entries, kept in a file only its user can read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "shell/result.h"

namespace velinto::platform {

using VaultKey = std::array<std::uint8_t, 32>;  // AES-256

// The key file's name inside the application data folder. Mode 0600.
inline constexpr const char* kVaultKeyFileName = "kasa.anahtar";

// The key, when its file exists and holds exactly 32 bytes. Never creates anything.
// The error text is for logs of the caller's choosing, never the key itself.
[[nodiscard]] Result<VaultKey> read_vault_key(const std::filesystem::path& app_data_folder);

// The key, created on first use: 32 random bytes written to a private temporary file
// (0600, flushed) that is then linked to the key file's name. Linking never replaces an
// existing file, so when two processes race the first key wins and both use it.
// A key file of the wrong size is refused, not replaced: it may be a key of another
// build, and replacing it would make its entries unreadable for good.
[[nodiscard]] Result<VaultKey> load_or_create_vault_key(const std::filesystem::path& app_data_folder);

}  // namespace velinto::platform
