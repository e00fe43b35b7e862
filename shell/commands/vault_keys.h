// Which keys seal and open vault entries: the one in the desktop's keyring when a keyring
// answers, else the one in the key file.
#pragma once

#include <vector>

#include "shell/platform/vault_key.h"
#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::commands {

struct VaultKeys {
  platform::VaultKey sealing{};            // what new seals use
  std::vector<platform::VaultKey> opening; // tried in this order to open an entry; `sealing` first
};

// The keys for opening entries. Creates no key: fails when there is none, or when the only
// one is unusable (the caller then answers the entry as missing). A key file found while
// the keyring answers without a key is moved into the keyring once and then deleted.
[[nodiscard]] Result<VaultKeys> vault_keys_for_reading(const Shell& shell);

// The keys for sealing: as for reading, but a missing key is made (in the keyring when
// one answers, else in the key file), and an unusable one is moved aside with one line in
// the log and replaced, so reconnecting always works; entries sealed before read as missing.
[[nodiscard]] Result<VaultKeys> vault_keys_for_writing(const Shell& shell);

}  // namespace velinto::commands
