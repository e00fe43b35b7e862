// Reading and changing the stored notes server address.
#pragma once

#include <string>
#include <string_view>

#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::commands {

// The answer of all three commands, keys in this order on the wire.
struct ServerRecord {
  std::string name;         // the application name
  std::string url;          // origin of the address in force
  std::string default_url;  // origin of the default desktop server
  bool custom = false;      // a valid custom address is stored (never while locked)
  bool locked = false;      // the address was given from outside at start-up

  bool operator==(const ServerRecord&) const = default;
};

// Never fails.
[[nodiscard]] ServerRecord get_server(const Shell& shell);

// Checks the address (its refusals come first), refuses while the address is locked,
// stores its origin (or removes the custom value when it is the default server's
// origin) through the settings save, and answers the record after the change.
[[nodiscard]] Result<ServerRecord> set_server(Shell& shell, std::string_view url);

// Removes the custom value; refused while the address is locked.
[[nodiscard]] Result<ServerRecord> reset_server(Shell& shell);

}  // namespace velinto::commands
