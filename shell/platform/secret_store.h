// The desktop's keyring: small secrets kept by a Secret Service on the session bus,
// unlocked with the user's login.
#pragma once

#include <optional>
#include <string>

#include "shell/result.h"

namespace velinto::platform {

// One secret per `item`, an id of the caller's choosing. Callable from any thread; every
// call may block on the session bus. Nothing here ever asks the user anything: a locked
// keyring is answered as a failure, not unlocked with a prompt.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The secret stored for `item`; nullopt when the keyring answers and holds none. Fails
  // when no keyring answers or the one holding it (or the default one) is locked.
  [[nodiscard]] virtual Result<std::optional<std::string>> lookup(const std::string& item) = 0;

  // Stores `secret` for `item` in the default keyring, replacing what it held. Fails when
  // no keyring answers or the default one is locked. `label` is what keyring managers show.
  [[nodiscard]] virtual Result<void> store(const std::string& item, const std::string& label,
                                           const std::string& secret) = 0;
};

}  // namespace velinto::platform
