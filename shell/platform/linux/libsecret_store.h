// The desktop's keyring through libsecret: the Secret Service on the session bus.
#pragma once

#include <libsecret/secret.h>

#include <string>

#include "shell/platform/secret_store.h"

namespace velinto::platform {

// Items carry the schema `schema_name` and one attribute, "klasor", holding the item id.
// Only a Secret Service already running is used: one the bus would start on demand would
// come up with a keyring that is not the user's login keyring. Locked items and a locked
// default keyring are failures; nothing here unlocks (that would show a prompt).
class LibsecretStore final : public SecretStore {
 public:
  explicit LibsecretStore(std::string schema_name);
  LibsecretStore(const LibsecretStore&) = delete;
  LibsecretStore& operator=(const LibsecretStore&) = delete;

  Result<std::optional<std::string>> lookup(const std::string& item) override;
  Result<void> store(const std::string& item, const std::string& label, const std::string& secret) override;

 private:
  std::string schema_name_;
  SecretSchema schema_{};
};

}  // namespace velinto::platform
