// Sealing and opening one vault entry with AES-256-GCM.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/platform/vault_key.h"

namespace velinto::commands {

// Layout of a sealed entry, the whole content of its file:
//   offset 0   12 bytes   nonce, fresh random bytes for every seal
//   offset 12  n bytes    ciphertext of the n plaintext bytes
//   offset 12+n 16 bytes  GCM authentication tag
inline constexpr std::size_t kVaultNonceSize = 12;
inline constexpr std::size_t kVaultTagSize = 16;

// The sealed bytes, or nullopt when the cipher fails (no random bytes, library error).
// `additional_data` is authenticated, not stored: opening needs the same bytes.
[[nodiscard]] std::optional<std::string> vault_seal(const platform::VaultKey& key, std::string_view additional_data,
                                                    std::string_view plaintext);

// The plaintext, or nullopt when the bytes are too short, were sealed under another key
// or other additional data, or were changed in any way.
[[nodiscard]] std::optional<std::string> vault_open(const platform::VaultKey& key, std::string_view additional_data,
                                                    std::string_view sealed);

}  // namespace velinto::commands
