#include "shell/commands/server.h"

#include <optional>

#include "shell/app_origin.h"
#include "shell/server_address.h"
#include "shell/state.h"

namespace velinto::commands {

namespace {

constexpr std::string_view kLockedText =
    "Sunucu adresi dışarıdan verildiği için buradan değiştirilemez.";

// A stored value counts only when it still passes the address rule.
std::optional<url::Url> stored_server(const Shell& shell) {
  auto stored = shell.settings.snapshot().server;
  if (!stored) return std::nullopt;
  auto address = normalize_server_address(*stored);
  if (!address) return std::nullopt;
  return *address;
}

Result<ServerRecord> store_server(Shell& shell, std::optional<std::string> origin) {
  auto saved = shell.settings.update([&](Settings& settings) {
    settings.server = origin;
    return true;
  });
  if (!saved) return fail(saved.error());
  return get_server(shell);
}

}  // namespace

ServerRecord get_server(const Shell& shell) {
  const bool locked = shell.outside.server.has_value();
  auto stored = stored_server(shell);
  std::string url;
  if (shell.local_mode) {
    url = std::string(kAppOrigin);
  } else if (shell.outside.server) {
    url = shell.outside.server->origin();
  } else if (stored) {
    url = stored->origin();
  } else {
    url = shell.default_server.origin();
  }
  return ServerRecord{
      .name = shell.app_name,
      .url = std::move(url),
      .default_url = shell.default_server.origin(),
      .custom = !locked && stored.has_value(),
      .locked = locked,
  };
}

Result<ServerRecord> set_server(Shell& shell, std::string_view url) {
  auto address = normalize_server_address(url);
  if (!address) return fail(address.error());
  if (shell.outside.server) return fail(std::string(kLockedText));
  std::optional<std::string> custom;
  if (!url::same_origin(*address, shell.default_server)) custom = address->origin();
  return store_server(shell, std::move(custom));
}

Result<ServerRecord> reset_server(Shell& shell) {
  if (shell.outside.server) return fail(std::string(kLockedText));
  return store_server(shell, std::nullopt);
}

}  // namespace velinto::commands
