// The credential vault: small named secrets of the page, one sealed file per entry.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::commands {

// The most an entry file may hold; a connection's tokens take a few kilobytes.
inline constexpr std::size_t kMaxVaultEntryBytes = 1024 * 1024;

// 1 to 32 characters, each a-z, 0-9 or "-".
[[nodiscard]] bool is_valid_entry_name(std::string_view ad);

// What an entry's seal authenticates besides its bytes: `who` (machine and user, see
// machine_user_binding), a "/" and the entry's name, so one entry's file copied over
// another's does not open. Entries sealed before names were bound carry `who` alone; they
// still open, and are sealed again as they are read.
[[nodiscard]] std::string entry_binding(std::string_view who, std::string_view ad);

// `kasa` in the application data folder; beside a notes folder given from outside, the
// folder "<its last name>-kasa", so instances on different outside folders never share.
[[nodiscard]] std::filesystem::path vault_folder(const Shell& shell);

// The entry's text; nullopt when there is no entry, or when it cannot be opened (sealed
// by another user, on another machine, under another key, damaged, not UTF-8): the page
// then connects again, which overwrites it. Never creates the vault folder or the key.
[[nodiscard]] Result<std::optional<std::string>> kasa_oku(const Shell& shell, std::string_view ad);

// Seals `deger` and replaces the entry atomically (0600, in a 0700 folder); creates the
// folder and, on first use, the per-user key (vault_keys.h).
[[nodiscard]] Result<void> kasa_yaz(const Shell& shell, std::string_view ad, std::string_view deger);

// Deletes the entry; a missing one is no error. The vault folder stays.
[[nodiscard]] Result<void> kasa_sil(const Shell& shell, std::string_view ad);

}  // namespace velinto::commands
