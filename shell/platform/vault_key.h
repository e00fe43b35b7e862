// The per-user key that seals vault entries, kept in a file only its user can read when
// the desktop's keyring cannot keep it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace velinto::platform {

using VaultKey = std::array<std::uint8_t, 32>;  // AES-256

// The key file's name inside the application data folder. Mode 0600.
inline constexpr const char* kVaultKeyFileName = "kasa.anahtar";

// What the key file holds. Never the key in `reason`: it is for the log.
struct VaultKeyFile {
  enum class Status {
    kMissing,  // no file of that name
    kUsable,   // `key` holds it
    kUnusable, // something other than a private key file of ours is there; `reason` says what
    kFailed,   // it could not be read (an I/O error, a folder that cannot be opened); `reason`
  };
  Status status = Status::kMissing;
  VaultKey key{};
  std::string reason;
};

// Reads the key file without following a link and without waiting on a FIFO in its place.
// It is usable only as a regular file owned by the process's user, with no access for
// group or others, holding exactly 32 bytes. Never creates anything.
[[nodiscard]] VaultKeyFile read_vault_key_file(const std::filesystem::path& app_data_folder);

// Makes a new key file: 32 random bytes written to a private temporary file (0600,
// flushed) that is then linked to the key file's name. Linking never replaces an existing
// file, so when two processes race the first key wins and both use it.
[[nodiscard]] Result<VaultKey> create_vault_key_file(const std::filesystem::path& app_data_folder);

// Renames whatever holds the key file's name (a link itself, never its target) to
// "kasa.anahtar.<6 base-36 characters>.bozuk" beside it; answers the new name.
[[nodiscard]] Result<std::string> move_vault_key_file_aside(const std::filesystem::path& app_data_folder);

// Deletes the key file; a missing one is no error.
[[nodiscard]] Result<void> remove_vault_key_file(const std::filesystem::path& app_data_folder);

// 32 fresh random bytes.
[[nodiscard]] Result<VaultKey> new_vault_key();

// The key as 64 lower-case hexadecimal digits, the form a keyring keeps (its secrets are
// text), and back; nullopt for anything else.
[[nodiscard]] std::string vault_key_text(const VaultKey& key);
[[nodiscard]] std::optional<VaultKey> vault_key_from_text(std::string_view text);

}  // namespace velinto::platform
