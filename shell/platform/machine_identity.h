// Who and where: the machine and the user an entry of the vault is bound to.
#pragma once

#include <string>

#include "shell/result.h"

namespace velinto::platform {

// "<machine id>:<user id>": the machine id from /etc/machine-id (or D-Bus's copy in
// /var/lib/dbus/machine-id) and the process's real user id. Sealed vault entries carry
// it as additional data, so an entry copied to another user or machine fails to open.
// Fails when neither machine id file can be read or holds an empty id.
[[nodiscard]] Result<std::string> machine_user_binding();

}  // namespace velinto::platform
